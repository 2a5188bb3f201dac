/*
 * Checks which listener is active as two of them are added, disabled, enabled again and destroyed,
 * each step building on the state left by the one before.
 */
#include "engine/audio/AudioListener.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class AudioListenerTest : public RuntimeTest {};

TEST_F(AudioListenerTest, TheMostRecentlyEnabledListenerIsActiveAndHandsBackOnDisable) {
    EXPECT_EQ(AudioListener::active(), nullptr);
    AudioListener& a = scene().createObject("A").addComponent<AudioListener>();
    AudioListener& b = scene().createObject("B").addComponent<AudioListener>();
    EXPECT_EQ(AudioListener::active(), &b);
    EXPECT_EQ(AudioListener::enabledListeners().size(), 2u);

    b.setEnabled(false);
    EXPECT_EQ(AudioListener::active(), &a);
    // Deactivating the object takes its listener out as well, and b is already disabled, so none
    // remains.
    a.sceneObject().setActive(false);
    EXPECT_EQ(AudioListener::active(), nullptr);

    b.setEnabled(true);
    EXPECT_EQ(AudioListener::active(), &b);
    // The object of a is still inactive, so there is nothing to fall back to.
    destroyImmediate(b.sceneObject());
    EXPECT_EQ(AudioListener::active(), nullptr);
}

}  // namespace
