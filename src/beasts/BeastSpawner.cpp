#include "beasts/BeastSpawner.h"

#include "beasts/BeastBase.h"
#include "beasts/BirthPoint.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

using namespace platform;

AXE_COMPONENT(BeastSpawner);

void BeastSpawner::OnFirstFrame() {
    for (int i = 0; i < startBeast; ++i)
        if (!Spawner()) break;
}

bool BeastSpawner::Spawner() {
    // Entries that are gone or carry no birth point cannot take a beast: they leave the list.
    std::erase_if(birthPointList, [](const Ref<SceneObject>& p) { return !p || !p->GetComponent<BirthPoint>(); });
    if (birthPointList.empty()) {
        log::Warn("beast spawner '", object().name(), "': no free birth point left for another beast (startBeast ", startBeast,
                  "); the level has fewer beasts");
        return false;
    }
    const int index = Random::Global().Range(0, static_cast<int>(birthPointList.size()));
    BirthPoint* point = birthPointList[static_cast<size_t>(index)]->GetComponent<BirthPoint>();
    // Which point was drawn, for following a run; nothing is wrong, so it is no warning.
    log::Info("beast spawner '", object().name(), "': birth point ", index, " of ", birthPointList.size(), " ('",
              point->object().name(), "')");

    auto prefab = Resources::Load<Template>(kBeastTemplate);
    SceneObject* beast = prefab ? prefab->Instantiate(&object()) : nullptr;
    if (!beast) return false;
    beast->SetActive(true);
    beast->SetPosition(point->startPos);
    if (auto* b = beast->GetComponent<BeastBase>()) b->SetTargetList(point->pathList);
    birthPointList.erase(birthPointList.begin() + index);
    return true;
}
