// JSON records (platform/json): the game data record and a record with every member type the codec
// knows. A text that reads is written again, and that text must read back to the same text.
#include <map>
#include <string>
#include <vector>

#include "Fuzz.h"
#include "platform/json/Json.h"
#include "state/GameData.h"

using namespace platform;

namespace {

// Appears in AllKinds as a plain member, as a vector element and as a map value, so one small
// record goes through all three kinds of nesting.
struct Leaf {
    float f = 0.5f;
    std::vector<double> ds;
    static void DeclareJson(JsonFields<Leaf>& j) { j.Field("f", &Leaf::f).Field("ds", &Leaf::ds); }
};

struct AllKinds {
    int i = 1;
    int64_t l = 2;
    float f = 3;
    double d = 4;
    bool b = false;
    std::string s = "s";
    Leaf leaf;
    std::vector<Leaf> leaves;
    std::vector<std::vector<int>> grid;
    std::map<std::string, float> named;
    std::map<int, std::string> numbered;
    std::map<std::string, Leaf> leafByName;
    static void DeclareJson(JsonFields<AllKinds>& j) {
        j.Field("i", &AllKinds::i)
            .Field("l", &AllKinds::l)
            .Field("f", &AllKinds::f)
            .Field("d", &AllKinds::d)
            .Field("b", &AllKinds::b)
            .Field("s", &AllKinds::s)
            .Field("leaf", &AllKinds::leaf)
            .Field("leaves", &AllKinds::leaves)
            .Field("grid", &AllKinds::grid)
            .Field("named", &AllKinds::named)
            .Field("numbered", &AllKinds::numbered)
            .Field("leafByName", &AllKinds::leafByName);
    }
};

template <class T>
void RoundTrip(const std::string& text) {
    T record;
    // Taken before the read, because this text of the untouched defaults is what a failed read is
    // held against.
    const std::string before = JsonWrite(record);
    Result r = JsonRead(text, record);
    if (!r) {
        FUZZ_CHECK(!r.error.empty());
        // Reading is all or nothing: if a text sets i to 7 and then fails at grid, i must still be
        // 1.
        FUZZ_CHECK(JsonWrite(record) == before, "a failed read changed the record");
        return;
    }
    // The input itself is no yardstick, since its spacing may differ from the writer's; only the
    // two written texts are compared.
    const std::string once = JsonWrite(record);
    // A fresh record, so a member that is written but not read back shows: i read as 7 would
    // return to 1 here, and the texts would differ.
    T again;
    Result r2 = JsonRead(once, again);
    FUZZ_CHECK(r2, "the written text does not read back", r2.error);
    const std::string twice = JsonWrite(again);
    FUZZ_CHECK(once == twice, once, twice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    RoundTrip<GameData>(text);
    RoundTrip<AllKinds>(text);

    // The same text once more without a record type, so JSON that both records refuse still gets
    // its round trip. A text that does not parse is simply passed over.
    JsonValue v;
    if (JsonParse(text, v)) {
        const std::string dumped = JsonDump(v);
        JsonValue back;
        Result r = JsonParse(dumped, back);
        FUZZ_CHECK(r, "a dumped value does not parse", r.error);
        FUZZ_CHECK(JsonDump(back) == dumped, dumped);
    }
    return 0;
}
