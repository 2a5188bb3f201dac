/*
 * Forwards each static call to the PrefsStore module of the current runtime; type checks,
 * validation and the timing of file writes all happen there.
 */
#include "engine/platform/Prefs.h"

#include "engine/platform/PrefsStore.h"

namespace engine {
namespace {
// Looked up anew in each call and not kept in a static, because the current runtime, and with it
// the store, can differ between two calls.
PrefsStore& store() { return Runtime::current().module<PrefsStore>(); }
}  // namespace

bool Prefs::hasKey(std::string_view key) { return store().hasKey(key); }
int Prefs::getInt(std::string_view key, int defaultValue) { return store().getInt(key, defaultValue); }
void Prefs::setInt(std::string_view key, int value) { store().setInt(key, value); }
float Prefs::getFloat(std::string_view key, float defaultValue) {
    return store().getFloat(key, defaultValue);
}
void Prefs::setFloat(std::string_view key, float value) { store().setFloat(key, value); }
std::string Prefs::getString(std::string_view key, const std::string& defaultValue) {
    return store().getString(key, defaultValue);
}
void Prefs::setString(std::string_view key, std::string_view value) { store().setString(key, value); }
void Prefs::deleteKey(std::string_view key) { store().deleteKey(key); }
void Prefs::deleteAll() { store().deleteAll(); }
void Prefs::save() { store().save(); }

}  // namespace engine
