/*
 * Converts the old binary profile into the current document in two steps. ReadLegacySaveData
 * parses the stream into an object graph, checks the root's class and copies the members into a
 * SaveData, in which null lists, records and options survive as nullopt. ToJsonSaveData then
 * refuses those nulls and fills a current document. The graph lasts only for the first step, so
 * SaveData must hold values of its own and nothing that points into the graph.
 */
#include "profile/legacy_save_data.h"

#include <stdexcept>
#include <string_view>

#include "platform/nrbf/stream_reader.h"
#include "platform/text/html_color.h"

namespace Kestrel {

namespace {

using Engine::Nrbf::ClassObject;
using Engine::Nrbf::Graph;
using Engine::Nrbf::Value;

// Only the start of the name is fixed, because a generic list's class name goes on with its
// element type. The other classes are compared by their whole name.
constexpr std::string_view kListClassPrefix = "System.Collections.Generic.List`1";

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("legacy profile: " + what); }

// A member that is present but null is returned like any other value; callers that allow null test
// it with IsNull. Only a name the object does not have fails here.
const Value& MemberOf(const ClassObject& object, std::string_view name) {
    const Value* value = object.Member(name);
    if (!value) Fail(object.className() + " has no member " + std::string(name));
    return *value;
}

template <class T>
T Get(const ClassObject& object, std::string_view name) {
    // The stored type must match exactly and nothing is converted: asking for a float fails on a
    // member stored as a double or an int32.
    const T* value = std::get_if<T>(&MemberOf(object, name));
    if (!value) Fail("member " + std::string(name) + " of " + object.className() + " has the wrong type");
    return *value;
}

bool IsNull(const Value& value) { return std::holds_alternative<std::monostate>(value); }

// The class object a member refers to; null for a null member.
const ClassObject* ClassMember(const Graph& graph, const ClassObject& object, std::string_view name,
                               std::string_view className) {
    const Value& value = MemberOf(object, name);
    if (IsNull(value)) return nullptr;
    const ClassObject* target = graph.FindClass(value);
    // Fails both for a value that leads to no class object and for an object of another class, so
    // a non-null result always has the requested class.
    if (!target || target->className() != className) {
        Fail("member " + std::string(name) + " is not a " + std::string(className));
    }
    return target;
}

Engine::DateTime DateTimeMember(const ClassObject& record) {
    const auto raw = Get<Engine::Nrbf::DateTimeRaw>(record, "<dateTime>k__BackingField");
    // std::invalid_argument is not a std::runtime_error, so a date that FromBinary refuses is
    // rethrown through Fail to keep the error type callers are told to expect.
    try {
        return Engine::DateTime::FromBinary(raw.raw);
    } catch (const std::invalid_argument& e) {
        Fail(e.what());
    }
}

Options ReadOptions(const ClassObject& o) {
    Options options;
    // Earlier versions stored the same options under the same names.
    for (const Options::Field& f : Options::Fields()) options.*f.member = Get<bool>(o, f.key);
    return options;
}

// A generic list: the first _size entries of _items count; the rest is spare capacity, not read.
template <class Record, class Make>
LegacyList<Record> ReadList(const Graph& graph, const ClassObject& root, std::string_view member,
                            std::string_view recordClass, Make make) {
    // C# keeps an auto-property's value in a field of this form, and the stream carries field
    // names: arcadeRecords is looked up as <arcadeRecords>k__BackingField.
    const std::string name = "<" + std::string(member) + ">k__BackingField";
    const Value& value = MemberOf(root, name);
    if (IsNull(value)) return std::nullopt;
    const ClassObject* list = graph.FindClass(value);
    if (!list || !list->className().starts_with(kListClassPrefix)) Fail(std::string(member) + " is not a list");
    const auto size = Get<std::int32_t>(*list, "_size");
    // The value is not used; the call checks that the member is there and is an int32, as in any
    // list of this class.
    Get<std::int32_t>(*list, "_version");
    const Engine::Nrbf::ArrayObject* items = graph.FindArray(MemberOf(*list, "_items"));
    // Only a one-dimensional array can back a list.
    if (!items || items->lengths.size() != 1) Fail(std::string(member) + " has no item array");
    // Guards the reserve and the indexing below. A _size of 3 with 4 elements reads the first
    // three; a _size of 5 with 4 elements, or a negative one, fails.
    if (size < 0 || static_cast<std::size_t>(size) > items->elements.size()) {
        Fail(std::string(member) + " counts " + std::to_string(size) + " of " +
             std::to_string(items->elements.size()) + " items");
    }
    std::vector<std::optional<Record>> records;
    records.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
        const Value& element = items->elements[static_cast<std::size_t>(i)];
        if (IsNull(element)) {
            // A null record keeps its place instead of being skipped, so that ConvertList can
            // refuse the list rather than lose an entry silently.
            records.emplace_back(std::nullopt);
            continue;
        }
        const ClassObject* record = graph.FindClass(element);
        if (!record || record->className() != recordClass) {
            Fail(std::string(member) + " holds something other than " + std::string(recordClass));
        }
        records.emplace_back(make(*record));
    }
    return records;
}

// ReadList has compared the record's class name before it calls one of these, so they only fetch
// the members, and Get still checks the type of each.
ArcadeRecord MakeArcade(const ClassObject& r) { return {Get<float>(r, "<distance>k__BackingField"), DateTimeMember(r)}; }
RunForRecord MakeRunFor(const ClassObject& r) { return {Get<float>(r, "<distance>k__BackingField"), DateTimeMember(r)}; }
RunDistanceRecord MakeRunDistance(const ClassObject& r) { return {Get<float>(r, "<time>k__BackingField"), DateTimeMember(r)}; }

// Fails on a null list and on the first null record. Otherwise the entries keep their order and
// number: nothing is sorted or trimmed, so seven stored records stay seven until AddRecord next
// touches that list.
template <class Out, class Record, class Convert>
std::vector<Out> ConvertList(const LegacyList<Record>& list, std::string_view name, Convert convert) {
    if (!list) Fail(std::string(name) + " is null");
    std::vector<Out> out;
    out.reserve(list->size());
    for (const std::optional<Record>& record : *list) {
        if (!record) Fail(std::string(name) + " holds a null record");
        out.push_back(convert(*record));
    }
    return out;
}

}  // namespace

Engine::Color SaveData::bodyColor() const {
    Engine::Color c{0, 0, 0, 0};
    Engine::TryParseHtmlColor(_bodyColor, c);
    return c;
}

SaveData ReadLegacySaveData(std::span<const std::uint8_t> payload) {
    const Graph graph = Engine::Nrbf::ReadStream(payload);
    const auto* root = std::get_if<ClassObject>(&graph.Root());
    // get_if gives null when the root is not a class object, so that test has to come before
    // className().
    if (!root || root->className() != "Kestrel.SaveData") Fail("the stream does not hold a Kestrel.SaveData");

    SaveData s;
    // Version and the lists are stored under backing-field names, the members below under their
    // plain names. Each name must match the stream exactly, or the read fails.
    s.version = Get<std::int32_t>(*root, "<version>k__BackingField");
    s.mileage = Get<double>(*root, "mileage");
    s.steerAngleSetting = Get<float>(*root, "steerAngleSetting");
    s.finalDriveRatioSetting = Get<float>(*root, "finalDriveRatioSetting");
    s.suspensionSetting = Get<float>(*root, "suspensionSetting");
    const Value& color = MemberOf(*root, "_bodyColor");
    // A null colour is allowed and leaves the text empty. Any other value must be a string.
    if (!IsNull(color)) {
        const std::string* text = graph.FindString(color);
        if (!text) Fail("member _bodyColor has the wrong type");
        s._bodyColor = *text;
    }
    // Null options are let through here as nullopt; it is the conversion that refuses them.
    if (const ClassObject* options = ClassMember(graph, *root, "options", "Kestrel.Options")) {
        s.options = ReadOptions(*options);
    }
    // The class name and the Make function must describe the same record type: the name is what
    // ReadList checks, the function decides which members are read.
    s.arcadeRecords_ = ReadList<ArcadeRecord>(graph, *root, "arcadeRecords", "Kestrel.ArcadeRecord", MakeArcade);
    s.runFor1MinutesRecords_ = ReadList<RunForRecord>(graph, *root, "runFor1MinutesRecords", "Kestrel.RunForRecord", MakeRunFor);
    s.runFor3MinutesRecords_ = ReadList<RunForRecord>(graph, *root, "runFor3MinutesRecords", "Kestrel.RunForRecord", MakeRunFor);
    s.runFor5MinutesRecords_ = ReadList<RunForRecord>(graph, *root, "runFor5MinutesRecords", "Kestrel.RunForRecord", MakeRunFor);
    s.run5kmRecords_ = ReadList<RunDistanceRecord>(graph, *root, "run5kmRecords", "Kestrel.RunDistanceRecord", MakeRunDistance);
    s.run10kmRecords_ = ReadList<RunDistanceRecord>(graph, *root, "run10kmRecords", "Kestrel.RunDistanceRecord", MakeRunDistance);
    s.run30kmRecords_ = ReadList<RunDistanceRecord>(graph, *root, "run30kmRecords", "Kestrel.RunDistanceRecord", MakeRunDistance);
    return s;
}

Json::JsonSaveData ToJsonSaveData(const SaveData& s) {
    Json::JsonSaveData doc;  // version stays the current one
    doc.mileage = s.mileage;
    doc.steerAngleSetting = s.steerAngleSetting;
    doc.finalDriveRatioSetting = s.finalDriveRatioSetting;
    doc.suspensionSetting = s.suspensionSetting;
    // The game reads options everywhere without a null check, so a profile without them is refused
    // like one with a null list.
    if (!s.options) Fail("options are null");
    doc.options = *s.options;

    // Unqualified record names are the legacy classes, and those under Json the current ones with
    // the same names. These lambdas are the only bridge between the two.
    const auto arcade = [](const ArcadeRecord& r) { return Json::ArcadeRecord(r.distance(), r.dateTime()); };
    const auto runFor = [](const RunForRecord& r) { return Json::RunForRecord(r.distance(), r.dateTime()); };
    const auto runDistance = [](const RunDistanceRecord& r) { return Json::RunDistanceRecord(r.time(), r.dateTime()); };
    doc.arcadeRecords = ConvertList<Json::ArcadeRecord>(s.arcadeRecords(), "arcadeRecords", arcade);
    doc.runFor1MinutesRecords = ConvertList<Json::RunForRecord>(s.runFor1MinutesRecords(), "runFor1MinutesRecords", runFor);
    doc.runFor3MinutesRecords = ConvertList<Json::RunForRecord>(s.runFor3MinutesRecords(), "runFor3MinutesRecords", runFor);
    doc.runFor5MinutesRecords = ConvertList<Json::RunForRecord>(s.runFor5MinutesRecords(), "runFor5MinutesRecords", runFor);
    doc.run5kmRecords = ConvertList<Json::RunDistanceRecord>(s.run5kmRecords(), "run5kmRecords", runDistance);
    doc.run10kmRecords = ConvertList<Json::RunDistanceRecord>(s.run10kmRecords(), "run10kmRecords", runDistance);
    doc.run30kmRecords = ConvertList<Json::RunDistanceRecord>(s.run30kmRecords(), "run30kmRecords", runDistance);

    // Going through a Color normalises the text. An empty or unparsable colour gives four zero
    // channels and is stored as "#000000", not as the new document's default "#AC0000".
    doc.set_bodyColor(s.bodyColor());
    return doc;
}

}  // namespace Kestrel
