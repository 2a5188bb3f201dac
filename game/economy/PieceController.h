#pragma once
// A pay point in front of a closed piece. While the vehicle stands in its trigger, one coin per
// frame goes from the balance into the piece's price; at zero the piece is opened ("OPEN_PIECE").
// Its first child holds the price text; its second child is a marker hidden once the price is paid.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineSlots.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class WorldText;
class Collider;
}  // namespace engine

class BodyPartInfo;

class PieceController : public engine::Component {
public:
    // The piece is looked for below a point this far above and ahead of the pay point.
    static constexpr float kProbeOffset = 20.0f;
    static constexpr float kProbeLength = 500.0f;

    std::int32_t pieceCost = 0;              // copy of the piece's cost
    engine::Ref<engine::SceneObject> piece;  // the closed piece this pay point opens
    bool decreasePieceCost = false;          // the vehicle is inside and paying goes on
    bool pieceOpened = false;                // this pay point has completed its piece
    engine::Ref<engine::WorldText> signText;
    engine::Ref<BodyPartInfo> bodyPart;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<PieceController>& t);

private:
    engine::Routine pay();

    engine::RoutineSlots slots_;
};
