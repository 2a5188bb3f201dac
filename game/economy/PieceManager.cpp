/*
 * Raises the open pieces of the level at its start, opens further pieces as they are paid, and
 * reports when the whole body is open. awake() prepares the look of the first frame, initalize()
 * builds the list of open pieces and lifts them in one tween, and finishOpening() hands control to
 * the player. Later pieces pass through OpenPiece(), pieceRisen() and pieceBounced(), each started
 * by the end of the step before. A piece is taken out of its batch before it moves and settled
 * again once it rests. PlaceTriggerArea() then decides which pay points remain around it.
 */
#include "game/economy/PieceManager.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/MethodRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/PieceController.h"
#include "game/economy/PieceData.h"
#include "game/economy/RayPoint.h"
#include "game/flow/Events.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/LoadedValues.h"
#include "game/flow/SaveCoordinator.h"
#include "game/harvest/HairDataManager.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <array>

void PieceManager::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::OPEN_PIECE, &PieceManager::OpenPiece);
    Telvo::TelvoExtensions::addListener(*this, Events::CHECK_LEVEL_COPMLETE, &PieceManager::CheckLevelComplete);
}

void PieceManager::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::OPEN_PIECE, &PieceManager::OpenPiece);
    Telvo::TelvoExtensions::removeListener(*this, Events::CHECK_LEVEL_COPMLETE, &PieceManager::CheckLevelComplete);
}

void PieceManager::saveGame() {
    SaveCoordinator::request();
}

// Has to come before the piece is settled, because settle() picks the batch by the material the
// renderer has at that moment.
void PieceManager::showOpen(engine::Transform& piece) {
    engine::Material* skin = openSkin.get();
    if (!skin) return;
    if (auto* renderer = piece.getComponent<engine::MeshRenderer>()) renderer->setSharedMaterial(skin);
}

// Works out which ids initalize() will treat as open, without changing the saved data. Repeats do
// no harm here, as the callers only search the list.
std::vector<std::int32_t> PieceManager::openAtStart() const {
    const PieceData* data = pieceData.get();
    if (!data) return {};
    if (!data->gameStartedFirstTime) return data->parts;
    std::vector<std::int32_t> ids;
    for (const auto& ref : start_Pieces)
        if (const engine::Transform* t = ref.get())
            if (const BodyPartInfo* info = t->getComponent<BodyPartInfo>()) ids.push_back(info->id);
    return ids;
}

void PieceManager::settleClosedPieces(const std::vector<std::int32_t>& open) {
    engine::SceneObject* b = body.get();
    if (!b) return;
    batches_.setParent(b->transform());
    for (int i = 0; i < b->transform().childCount(); ++i) {
        engine::Transform* piece = b->transform().getChild(i);
        const BodyPartInfo* info = piece->getComponent<BodyPartInfo>();
        // Pieces already settled are skipped, so the second call, from initalize(), does not mark
        // their batches for a needless rebuild.
        if (!info || batches_.settled(*piece) || std::find(open.begin(), open.end(), info->id) != open.end()) continue;
        batches_.settle(*piece);
    }
    batches_.apply();
}

void PieceManager::awake() {
    // The scene is drawn once before anything starts: the pieces that will rise already look open
    // then, and the closed ones are already one draw.
    engine::SceneObject* b = body.get();
    if (!b) return;
    const std::vector<std::int32_t> open = openAtStart();
    for (int i = 0; i < b->transform().childCount(); ++i) {
        engine::Transform* piece = b->transform().getChild(i);
        const BodyPartInfo* info = piece->getComponent<BodyPartInfo>();
        if (info && std::find(open.begin(), open.end(), info->id) != open.end()) showOpen(*piece);
    }
    settleClosedPieces(open);
}

void PieceManager::initalize() {
    PieceData* data = pieceData.get();
    engine::SceneObject* bodyObject = body.get();
    if (!data || !bodyObject) {
        engine::Log::error("[PieceManager::initalize] pieceData and body must be assigned in the scene.");
        return;
    }

    // The authored start pieces count only while this flag is set; later starts take the saved
    // parts instead.
    if (data->gameStartedFirstTime) {
        data->parts.clear();
        for (const auto& ref : start_Pieces)
            if (const engine::Transform* t = ref.get())
                if (const BodyPartInfo* info = t->getComponent<BodyPartInfo>()) data->parts.push_back(info->id);
        data->gameStartedFirstTime = false;
    }
    // A piece listed twice is one open piece: counted twice it would complete the level early.
    pieceID.clear();
    for (std::int32_t id : data->parts) {
        if (std::find(pieceID.begin(), pieceID.end(), id) != pieceID.end()) {
            engine::Log::warningFormat("[PieceManager::initalize] {0}: parts lists piece {1} more than once; the "
                                       "repeat is ignored",
                                       LoadedValues::fileOf(*data), id);
            continue;
        }
        pieceID.push_back(id);
    }
    // The sizes differ only when a repeat was dropped: parts 4, 7, 4 gives pieceID 4, 7, and the
    // shorter list replaces the saved one.
    if (pieceID.size() != data->parts.size()) data->parts = pieceID;
    // From here on start_Pieces holds every open piece found under body, in child order, and no
    // longer the authored selection. Its first entry carries the others during the opening.
    start_Pieces.clear();
    currentPieces.clear();
    for (int i = 0; i < bodyObject->transform().childCount(); ++i) {
        engine::Transform* child = bodyObject->transform().getChild(i);
        const BodyPartInfo* info = child->getComponent<BodyPartInfo>();
        if (!info) continue;
        for (std::int32_t id : pieceID)
            if (id == info->id) {
                start_Pieces.emplace_back(child);
                currentPieces.emplace_back(child);
            }
    }
    // Marks these pieces as handled, so a later OPEN_PIECE for one of them is ignored.
    opening_ = pieceID;
    if (start_Pieces.empty() || !start_Pieces.front()) {
        engine::Log::error("[PieceManager::initalize] no open piece is a child of body; author at least one start "
                           "piece in start_Pieces.");
        return;
    }

    for (const auto& ref : start_Pieces)
        if (engine::Transform* t = ref.get()) {
            // A batch mesh keeps the position a piece had when it was built, so rising pieces must
            // leave it first. The apply() at the end of settleClosedPieces() carries this out.
            batches_.lift(*t);
            showOpen(*t);
        }
    settleClosedPieces(pieceID);
    // The player, the water and the other open pieces become children of the first piece, so a
    // single tween moves them all together. finishOpening() undoes this.
    engine::Transform& first = *start_Pieces.front();
    if (engine::Transform* p = player.get()) p->setParent(&first, true);
    if (engine::Transform* w = water.get()) {
        waterParent.reset(w->parent());
        w->setParent(&first, true);
    }
    for (size_t i = 1; i < start_Pieces.size(); ++i)
        if (engine::Transform* t = start_Pieces[i].get()) t->setParent(&first, true);

    engine::Tweens::doMoveY(first, up_Distance, kOpeningSeconds)
        .setRelative()
        .setDelay(kOpeningDelay)
        .setLink(*this)
        .onComplete([this] { finishOpening(); });
    saveGame();
}

// Runs once the first piece has risen. It returns the parents changed for the ride before the
// player gets control, and only then looks for pieces paid in an earlier run.
void PieceManager::finishOpening() {
    if (start_Pieces.empty()) return;
    engine::Transform* first = start_Pieces.front().get();
    // The first piece never changed parent, so its parent is still body. The others must go back
    // there because allOpen() and openPaidPieces() walk body's children.
    engine::Transform* home = first ? first->parent() : nullptr;
    // PlaceTriggerArea may destroy objects; walk a copy.
    const std::vector<engine::Ref<engine::Transform>> pieces = start_Pieces;
    for (size_t i = 0; i < pieces.size(); ++i) {
        engine::Transform* t = pieces[i].get();
        if (!t) continue;
        if (i > 0) t->setParent(home, true);
        PlaceTriggerArea(*t);
        // The piece has its final place now, so its mesh can be merged; apply() after the loop
        // rebuilds each batch once rather than once per piece.
        batches_.settle(*t);
    }
    batches_.apply();
    if (engine::Transform* p = player.get()) {
        p->setParent(nullptr, true);
        // Agent and controller are switched on only after the ground has stopped moving and the
        // player has left the piece's hierarchy.
        if (auto* agent = p->getComponent<engine::NavMeshAgent>()) agent->setEnabled(true);
        if (auto* controller = p->getComponent<PlayerController>()) controller->setEnabled(true);
    }
    if (engine::Transform* w = water.get()) w->setParent(waterParent.get(), true);
    if (engine::SceneObject* f = fakeBody.get()) engine::destroy(f);
    for (const auto& ref : pieces)
        if (engine::Transform* t = ref.get())
            for (int c = 0; c < t->childCount(); ++c) t->getChild(c)->sceneObject().setActive(true);
    opened_ = true;
    if (HairDataManager* hair = HairDataManager::instance()) hair->initialize();
    openPaidPieces();
}

void PieceManager::openPaidPieces() {
    // A piece whose last coin went in just before the last run ended (its opening waits half a
    // second) is paid but not open: its pay points go at once, so it would never open.
    engine::SceneObject* b = body.get();
    if (!b) return;
    // Collected first and opened afterwards, so the walk over body's children is over before
    // OpenPiece() changes anything.
    std::vector<engine::SceneObject*> paid;
    for (int i = 0; i < b->transform().childCount(); ++i) {
        engine::Transform* piece = b->transform().getChild(i);
        const BodyPartInfo* info = piece->getComponent<BodyPartInfo>();
        if (info && info->cost <= 0 && std::find(opening_.begin(), opening_.end(), info->id) == opening_.end())
            paid.push_back(&piece->sceneObject());
    }
    for (engine::SceneObject* piece : paid) {
        engine::Log::infoFormat("[PieceManager::finishOpening] piece {0} was paid before the last run ended; it opens now",
                                piece->getComponent<BodyPartInfo>()->id);
        Telvo::Event<engine::SceneObject*> e(Events::OPEN_PIECE, piece);
        // Called directly, not dispatched, so other listeners of OPEN_PIECE do not run.
        OpenPiece(this, e);
    }
}

// Three lists follow a piece at different stages: opening_ and pieceID take it as soon as it
// starts to rise, currentPieces only after its bounce. The level therefore counts as complete when
// the last piece has come to rest, not when it was paid.
void PieceManager::OpenPiece(engine::Object*, Telvo::Event<engine::SceneObject*>& e) {
    engine::SceneObject* piece = e.data();
    if (!piece) return;
    const BodyPartInfo* info = piece->getComponent<BodyPartInfo>();
    if (!info) {
        engine::Log::warning("[PieceManager::OpenPiece] '" + piece->name() + "' has no BodyPartInfo; it is not a piece.");
        return;
    }
    // Every pay point of a piece can report it paid: the piece opens once.
    if (std::find(opening_.begin(), opening_.end(), info->id) != opening_.end()) return;
    opening_.push_back(info->id);

    engine::Transform& t = piece->transform();
    batches_.lift(t);
    // Rebuilt before the tween starts, otherwise the closed batch would go on drawing the piece at
    // its old height.
    batches_.apply();
    showOpen(t);
    // The rising piece throws up dust (a child "Dust" with a particle system, where the level has one).
    if (engine::Transform* dust = t.find("Dust"))
        if (auto* particles = dust->getComponent<engine::ParticleSystem>()) particles->play();
    // The callbacks of the rise and the bounce hold a plain reference to the transform, so the
    // piece must stay alive until both are over.
    engine::Tweens::doMoveY(t, up_Distance, kPieceRiseSeconds)
        .setRelative()
        .setLink(*this)
        .onComplete([this, &t] { pieceRisen(t); });
    pieceID.push_back(info->id);
    // Saved at the start of the rise: if the run ends halfway, the next start finds the id in
    // parts and raises the piece with the others.
    if (PieceData* data = pieceData.get()) data->parts = pieceID;
    saveGame();
}

void PieceManager::pieceRisen(engine::Transform& piece) {
    // Scaling by the piece's own z keeps the bounce in proportion: a piece of scale 10 is punched
    // ten times as far as one of scale 1.
    const engine::Vector3 punch{0, 0, kBounceStrength * piece.localScale().z};
    engine::Tweens::doPunchScale(piece, punch, kBounceSeconds, 2, 1.0f)
        .setLink(*this)
        .onComplete([this, &piece] { pieceBounced(piece); });
}

void PieceManager::pieceBounced(engine::Transform& piece) {
    PlaceTriggerArea(piece);
    const std::vector<engine::Ref<engine::Transform>> open = currentPieces;
    // The new piece may now be a neighbour of pieces opened earlier, so their pay points are
    // checked again too.
    for (const auto& ref : open)
        if (engine::Transform* t = ref.get()) PlaceTriggerArea(*t);
    // Must come before allOpen(), which would otherwise miss the last piece and not report the
    // level complete.
    currentPieces.emplace_back(&piece);
    batches_.settle(piece);
    batches_.apply();
    if (allOpen()) sendLevelCompleted();
    for (int c = 0; c < piece.childCount(); ++c) piece.getChild(c)->sceneObject().setActive(true);
    if (HairDataManager* hair = HairDataManager::instance()) hair->SaveHairData();
}

bool PieceManager::allOpen() const {
    const engine::SceneObject* b = body.get();
    if (!b) return false;
    // Every piece of the body is open: compared piece by piece, as a saved list may name one twice.
    for (int i = 0; i < b->transform().childCount(); ++i) {
        const engine::Transform* piece = b->transform().getChild(i);
        // The batch objects are children of body as well; they carry no BodyPartInfo and must not
        // count as closed pieces.
        if (!piece->getComponent<BodyPartInfo>()) continue;
        bool open = false;
        for (const auto& ref : currentPieces) open = open || ref.get() == piece;
        if (!open) return false;
    }
    return true;
}

void PieceManager::sendLevelCompleted() {
    // Both the last bounce and a CHECK_LEVEL_COPMLETE event can lead here, so the flag keeps the
    // event to one per component.
    if (levelCompletedSent_) return;
    levelCompletedSent_ = true;
    Telvo::Event<engine::Object*> e(Events::LEVEL_COMPLETED, this);
    Telvo::TelvoExtensions::dispatchEvent(*this, e);
}

void PieceManager::CheckLevelComplete(engine::Object*, Telvo::Event<engine::Object*>&) {
    if (!allOpen()) return;
    engine::Log::info("Can go next level");
    sendLevelCompleted();
}

// Looks for a neighbour on four sides of the piece, destroys the pay points on a side where one is
// found and shows the rest. It can run many times for the same piece, as pieceBounced() repeats it
// for the pieces already open. Without areas or a RayPoint below the piece it does nothing.
void PieceManager::PlaceTriggerArea(engine::Transform& currentPiece) {
    const BodyPartInfo* info = currentPiece.getComponent<BodyPartInfo>();
    if (!info || info->areas.empty() || !currentPiece.sceneObject().getComponentInChildren<RayPoint>()) return;

    const engine::Collider* own = currentPiece.getComponent<engine::Collider>();
    const engine::Vector3 size = own ? own->bounds().size() : engine::Vector3{0, 0, 0};
    const engine::Vector3 c = currentPiece.position();
    struct Probe {
        engine::Vector3 direction;
        float length;
    };
    // Each ray starts at the piece's position and is as long as the piece's full size on that
    // axis. For a centred piece 10 wide the edge is at 5, so the ray reaches 5 further, into an
    // adjoining piece.
    const std::array<Probe, 4> probes{{{{0, 0, 1}, size.z}, {{0, 0, -1}, size.z}, {{-1, 0, 0}, size.x}, {{1, 0, 0}, size.x}}};

    triggerAreas = info->areas;
    for (const Probe& probe : probes) {
        // The first hit that is not the piece itself: a ray along the piece's own surface may graze it.
        const engine::SceneObject* neighbour = nullptr;
        for (const engine::RaycastHit& hit :
             engine::Physics::raycastAll(c, probe.direction, probe.length, LayerMasks::TERRAIN)) {
            if (!hit.collider || &hit.collider->sceneObject() == &currentPiece.sceneObject()) continue;
            neighbour = &hit.collider->sceneObject();
            break;
        }
        if (neighbour) {
            const engine::Vector3 n = neighbour->transform().position();
            // The side follows from where the neighbour's position lies, not from the ray's
            // direction, and z is tested before x. With size.x 10, a neighbour at the same z and
            // 10 further along x passes 10 > 5 and is on the right.
            TriggerAreaPlace side = tempPlace;
            if (n.z > c.z + size.y * 0.5f)
                side = TriggerAreaPlace::front;
            else if (n.z < c.z - size.y * 0.5f)
                side = TriggerAreaPlace::back;
            else if (n.x < c.x - size.x * 0.5f)
                side = TriggerAreaPlace::left;
            else if (n.x > c.x + size.x * 0.5f)
                side = TriggerAreaPlace::right;
            tempPlace = side;
            for (const auto& ref : triggerAreas) {
                engine::SceneObject* area = ref.get();
                // A destroyed area can still be reachable through the list for a while, so pending
                // ones are passed over here and below.
                if (!area || area->isPendingDestroy()) continue;
                const TriggerAreaPlaceInfo* place = area->getComponent<TriggerAreaPlaceInfo>();
                if (place && place->place == side) engine::destroy(area);
            }
        }
        // This runs after each probe, so an area shown after the first one can still be destroyed
        // by a later one; what remains after the fourth is the result.
        for (const auto& ref : triggerAreas) {
            engine::SceneObject* area = ref.get();
            if (!area || area->isPendingDestroy() || !area->getComponent<PieceController>()) continue;
            area->setActive(true);
            // Under the manager the pay point no longer follows the piece's own transform or
            // active state.
            area->transform().setParent(&transform(), true);
        }
    }
}

// opening_, batches_, opened_ and levelCompletedSent_ are not registered; the code above builds
// them up during a run.
void PieceManager::reflect(engine::TypeBuilder<PieceManager>& t) {
    t.field("start_Pieces", &PieceManager::start_Pieces)
        .field("player", &PieceManager::player)
        .field("water", &PieceManager::water)
        .field("waterParent", &PieceManager::waterParent)
        .field("up_Distance", &PieceManager::up_Distance)
        .field("tempPlace", &PieceManager::tempPlace)
        .field("triggerAreas", &PieceManager::triggerAreas)
        .field("pieceID", &PieceManager::pieceID)
        .field("pieceData", &PieceManager::pieceData)
        .field("body", &PieceManager::body)
        .field("fakeBody", &PieceManager::fakeBody)
        .field("openSkin", &PieceManager::openSkin)
        .field("currentPieces", &PieceManager::currentPieces);
}

ENGINE_TYPE(PieceManager, engine::Component)
// The game controller starts the pieces by name (it lives in a library below this one).
ENGINE_METHOD(PieceManager, initalize)
