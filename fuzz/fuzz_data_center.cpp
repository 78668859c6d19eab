// The saved items ("data_center" in the preference store, flow/DataCenter): whatever text is saved
// there, loading it gives items that save and load back to the same items.
#include <set>
#include <string>

#include "Fuzz.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/TransformDictionary.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prefs::Reset();  // in memory only
    DataCenter& dc = G::dc();
    dc = DataCenter{};
    dc.AddMoney(25);  // what a running game holds before the load
    Prefs::SetString(G::DATA_CENTER, fuzz::Text(data, size));
    dc.Load();

    std::set<std::string> keys;
    for (const auto& [k, v] : dc.items) FUZZ_CHECK(keys.insert(k).second, "an item key appears twice", k);

    const ItemMap loaded = dc.items;
    dc.Save();
    const std::string saved = Prefs::GetString(G::DATA_CENTER);
    TransformDictionary back;
    std::vector<std::string> problems;
    FUZZ_CHECK(TransformDictionary::FromJson(saved, back, problems), saved);
    FUZZ_CHECK(problems.empty(), saved, problems.front());
    FUZZ_CHECK(back.ToDictionary() == loaded, saved);

    dc = DataCenter{};
    dc.Load();
    FUZZ_CHECK(dc.items == loaded, saved);
    return 0;
}
