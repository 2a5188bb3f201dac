#pragma once
// The map of a level scene: the open pieces, the opening animation at level start, opening a
// paid piece (rise, bounce, pay points along its closed sides), and the level-complete test.
//
// At start-up the open pieces (the authored start pieces on a fresh start, else the saved ones)
// rise by up_Distance together with the vehicle and the water; only then is the vehicle released.
// The pieces that stand still are drawn in batches (see PieceBatches); from the scene's first drawn
// frame the open ones wear the open skin and the closed ones are batched.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "framework/core/Event.h"
#include "game/economy/PieceBatches.h"
#include "game/economy/TriggerAreaPlaceInfo.h"

#include <cstdint>

namespace engine {
class Material;
}
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Transform;
class Object;
}  // namespace engine

class PieceData;

class PieceManager : public engine::Component {
public:
    static constexpr float kOpeningDelay = 1.0f;     // seconds before the open pieces rise
    static constexpr float kOpeningSeconds = 1.0f;   // length of that rise
    static constexpr float kPieceRiseSeconds = 0.2f; // a paid piece's rise
    static constexpr float kBounceSeconds = 0.5f;
    static constexpr float kBounceStrength = 0.1f;   // of the piece's local Z scale

    std::vector<engine::Ref<engine::Transform>> start_Pieces;  // authored start pieces, then all open ones
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> water;
    engine::Ref<engine::Transform> waterParent;
    float up_Distance = 2.0f;
    TriggerAreaPlace tempPlace = TriggerAreaPlace::front;  // side found by the last neighbour test
    std::vector<engine::Ref<engine::SceneObject>> triggerAreas;
    std::vector<std::int32_t> pieceID;  // the open pieces' ids, kept equal to pieceData.parts
    engine::Ref<PieceData> pieceData;
    engine::Ref<engine::SceneObject> body;      // parent of all pieces
    engine::Ref<engine::SceneObject> fakeBody;  // shown during the opening animation
    // The skin of an open piece; closed ones are authored with a darker one. Empty: pieces keep theirs.
    engine::Ref<engine::Material> openSkin;
    std::vector<engine::Ref<engine::Transform>> currentPieces;

    // Level start-up (called once by the game controller): restores the open pieces and plays the
    // opening animation, after which the vehicle and its navigation agent are enabled.
    void initalize();
    // Settles the pay points of one open piece: those toward open neighbours go, those toward
    // closed ones are activated.
    void PlaceTriggerArea(engine::Transform& currentPiece);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void OpenPiece(engine::Object* sender, Telvo::Event<engine::SceneObject*>& e);
    // The payload is the sender (the game controller).
    void CheckLevelComplete(engine::Object* sender, Telvo::Event<engine::Object*>& e);

    // The opening animation has ended and the vehicle is released.
    [[nodiscard]] bool opened() const noexcept { return opened_; }
    // The batches that draw the pieces standing still.
    [[nodiscard]] const PieceBatches& batches() const noexcept { return batches_; }

    static void reflect(engine::TypeBuilder<PieceManager>& t);

private:
    void showOpen(engine::Transform& piece);
    // The ids of the pieces open at this start: the authored start pieces on a fresh start, else the saved ones.
    [[nodiscard]] std::vector<std::int32_t> openAtStart() const;
    // Every piece of the body that is not in `open` and not yet batched goes into its batch.
    void settleClosedPieces(const std::vector<std::int32_t>& open);
    void finishOpening();
    void openPaidPieces();
    void pieceRisen(engine::Transform& piece);
    void pieceBounced(engine::Transform& piece);
    [[nodiscard]] bool allOpen() const;
    void sendLevelCompleted();
    static void saveGame();

    std::vector<std::int32_t> opening_;  // ids of pieces opened during this run (risen or rising)
    bool levelCompletedSent_ = false;
    bool opened_ = false;
    PieceBatches batches_;
};
