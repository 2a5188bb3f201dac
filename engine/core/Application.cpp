/*
 * Static access to the current runtime's settings, options and quit request. Nothing is stored
 * here, so the values change with the runtime that is current.
 */
#include "engine/core/Application.h"

#include "engine/core/Runtime.h"

namespace engine {

int Application::targetFrameRate() { return Runtime::current().targetFrameRate; }
// Passed on unclamped because -1 has a meaning of its own, unlike the vsync count, where negatives
// become 0.
void Application::setTargetFrameRate(int fps) { Runtime::current().targetFrameRate = fps; }
int Application::vSyncCount() { return Runtime::current().vSyncCount; }
void Application::setVSyncCount(int count) { Runtime::current().vSyncCount = count < 0 ? 0 : count; }
void Application::quit() { Runtime::current().requestQuit(); }
bool Application::isQuitting() {
    Runtime* rt = Runtime::currentOrNull();
    // Having no runtime counts as quitting, so teardown code can still ask this after the runtime
    // is gone.
    return !rt || rt->hasQuit() || rt->isQuitting();
}
bool Application::isFocused() { return Runtime::current().focused(); }
bool Application::isEditor() { return Runtime::current().options().editorMode; }
RuntimePlatform Application::platform() { return Runtime::current().options().platform; }
std::string Application::persistentDataPath() { return Runtime::current().options().dataDir.string(); }
std::string Application::assetsPath() { return Runtime::current().options().assetsDir.string(); }
std::string Application::version() { return "1.0.0"; }

}  // namespace engine
