/*
 * Turns the profile into JSON text and back, and keeps the record lists ranked. Writing appends
 * straight into one string in a fixed key order, while reading parses the whole text first and
 * then copies the known keys into a default-built document. The two directions share the option
 * table but spell out the other keys separately, so a key changed in one must be changed in the
 * other. Ranking and trimming happen only in AddRecord; neither direction of the conversion
 * reorders a list.
 */
#include "profile/json_save_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/text/html_color.h"

namespace Kestrel {

// Pairs each key with its member. ToJson, FromJson and the legacy reader all loop over this table,
// so its order is the order in the file. Renaming a key would make FromJson miss the stored flag
// and the legacy reader fail on a missing member.
std::span<const Options::Field> Options::Fields() {
    static constexpr Field fields[] = {
        {"enableAntiAliasing", &Options::enableAntiAliasing},
        {"enableShadows", &Options::enableShadows},
        {"enableBGM", &Options::enableBGM},
        {"enableSE", &Options::enableSE},
        {"sendToLeaderboards", &Options::sendToLeaderboards},
        {"enableAT", &Options::enableAT},
        {"useMph", &Options::useMph},
        {"subjectiveCamera", &Options::subjectiveCamera},
        {"hideEnv", &Options::hideEnv},
        {"swap", &Options::swap},
        {"fog", &Options::fog},
    };
    return fields;
}

}  // namespace Kestrel

namespace Kestrel::Json {
namespace {

using nlohmann::ordered_json;

// ---- writing -------------------------------------------------------------------------------
// Written by hand rather than through ordered_json because its number output widens floats to
// double (0.1f would be stored as 0.10000000149011612); the shortest digits read back exactly.

// JSON has no NaN or infinity: a non-finite value would make the whole profile unreadable, so
// it is stored as the nearest finite value (NaN as 0).
template <typename T>
void AppendNumber(std::string& out, T v) {
    // Both replacements must come before to_chars, which would write such values as words like nan
    // or inf.
    if (std::isnan(v)) v = 0;
    if (std::isinf(v)) v = v > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;  // the buffer holds any float or double
    if constexpr (std::is_same_v<T, float>) {
        // Readers parse numbers as double and then narrow; for one float (7.038531e-26) the
        // shortest digits round differently that way, so write the exact double instead.
        double back = 0;
        std::from_chars(buf, end, back);
        // Every float is exact as a double, so these digits may be longer but they narrow back to
        // v without being rounded twice.
        if (static_cast<float>(back) != v) end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v)).ptr;
    }
    out.append(buf, end);
}

void AppendString(std::string& out, const std::string& s) {
    // Bytes that are not UTF-8 (a locale with another codeset) become U+FFFD rather than failing.
    out += ordered_json(s).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// The key is written unescaped, so it must not contain a quote, a backslash or a control
// character. Text that could hold one goes through AppendString.
void AppendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

// The record type is told apart by its fields: one with a time member is written under "time", any
// other must have a distance. An empty list gives [].
template <typename Record>
void AppendRecords(std::string& out, const char* key, const std::vector<Record>& list) {
    AppendKey(out, key);
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        if constexpr (requires { list[i].time; }) {
            out += "{\"time\":";
            AppendNumber(out, list[i].time);
        } else {
            out += "{\"distance\":";
            AppendNumber(out, list[i].distance);
        }
        out += ",\"dateTime\":";
        AppendString(out, list[i].dateTime);
        out += '}';
    }
    out += ']';
}

// ---- reading -------------------------------------------------------------------------------

[[noreturn]] void Bad(const std::string& key, const char* why) {
    throw std::runtime_error("profile document: \"" + key + "\" " + why);
}

// Null means that the key is absent. A key that holds JSON null is found, and then fails its
// reader's type check. The pointer leads into the parsed document and is good only while that
// lives.
const ordered_json* Find(const ordered_json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ReadBool(const ordered_json& object, const char* key, bool& field) {
    if (const ordered_json* v = Find(object, key)) {
        if (!v->is_boolean()) Bad(key, "is not true or false");
        field = v->get<bool>();
    }
}

void ReadString(const ordered_json& object, const char* key, std::string& field) {
    if (const ordered_json* v = Find(object, key)) {
        if (!v->is_string()) Bad(key, "is not a string");
        field = v->get<std::string>();
    }
}

void ReadDouble(const ordered_json& object, const char* key, double& field) {
    if (const ordered_json* v = Find(object, key)) {
        // Integers count as numbers too, so a stored 12 reads as 12.0.
        if (!v->is_number()) Bad(key, "is not a number");
        const double d = v->get<double>();
        if (!std::isfinite(d)) Bad(key, "is out of range");
        field = d;
    }
}

void ReadFloat(const ordered_json& object, const char* key, float& field) {
    double d = 0;
    // An absent key has to be caught here: ReadDouble would leave d at 0, and that 0 would then
    // overwrite the field's default, such as 0.5 for a setup slider.
    if (!Find(object, key)) return;
    ReadDouble(object, key, d);
    // Beyond the largest float (plus the half step that still rounds to it) is out of range.
    constexpr double kLimit = 3.4028235677973366e38;
    // The comparison includes the limit itself, because a value exactly halfway rounds up to
    // infinity; anything below it narrows to a finite float.
    if (std::fabs(d) >= kLimit) Bad(key, "is out of range for a 32-bit float");
    field = static_cast<float>(d);
}

void ReadInt32(const ordered_json& object, const char* key, int32_t& field) {
    const ordered_json* v = Find(object, key);
    if (!v) return;
    double d = 0;
    // The parser keeps a negative integer as signed, a non-negative one as unsigned, and a number
    // with a fraction or exponent as a float: -5 comes here, 101 goes to the second branch and
    // 101.0 to the third. is_number_integer is also true for unsigned values, hence the second
    // test.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        const int64_t i = v->get<int64_t>();
        d = static_cast<double>(i);
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            Bad(key, "is out of range for a 32-bit integer");
    } else if (v->is_number_unsigned()) {
        // Compared as unsigned 64-bit, since a value above the largest int64_t would turn negative
        // if it were read as signed.
        if (v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            Bad(key, "is out of range for a 32-bit integer");
        d = static_cast<double>(v->get<uint64_t>());
    } else if (v->is_number_float()) {
        d = v->get<double>();  // 101.0 or 1.01e2 still name an integer
        // 101.5 is refused here rather than cut to 101. An integer literal too large for 64 bits
        // also arrives as a float; it passes this test and fails the range test after it.
        if (d != std::trunc(d)) Bad(key, "is not an integer");
        if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
            Bad(key, "is out of range for a 32-bit integer");
    } else {
        Bad(key, "is not a number");
    }
    // Each branch has checked the range, and a double holds every 32-bit integer exactly, so this
    // cast loses nothing.
    field = static_cast<int32_t>(d);
}

template <typename Record>
void ReadRecords(const ordered_json& object, const char* key, std::vector<Record>& field) {
    const ordered_json* v = Find(object, key);
    if (!v) return;
    if (!v->is_array()) Bad(key, "is not an array");
    // Filled aside and moved in at the end, so a bad entry leaves the field untouched and a stored
    // list replaces the old one instead of adding to it.
    std::vector<Record> list;
    list.reserve(v->size());
    for (const ordered_json& item : *v) {
        if (!item.is_object()) Bad(key, "holds an entry that is not an object");
        // An entry without one of its keys is still accepted and keeps what a default-built Record
        // holds there.
        Record r;
        if constexpr (requires { r.time; }) ReadFloat(item, "time", r.time);
        else ReadFloat(item, "distance", r.distance);
        ReadString(item, "dateTime", r.dateTime);
        list.push_back(std::move(r));
    }
    field = std::move(list);
}

// Best first; NaN (never produced, but possible in a hand-edited file) ranks last so the
// ordering stays a strict weak order.
template <typename Record, typename Key>
void Insert(std::vector<Record>& field, Record entry, Key key, bool descending) {
    // The newcomer goes to the end before a stable sort, which is what ranks it behind older
    // equals. With distances 900, 700, 500, 300, 100 and a new 700, the result is 900, old 700,
    // new 700, 500, 300, and the 100 is cut. A newcomer worse than all five of a full list lands
    // sixth and is dropped.
    std::vector<Record> list = field;
    list.push_back(std::move(entry));
    std::stable_sort(list.begin(), list.end(), [&](const Record& a, const Record& b) {
        const float ka = key(a), kb = key(b);
        // True only when a is a number and b is NaN, so two NaNs tie. With plain < or > a NaN
        // would tie with every number, even numbers that differ from each other, and the sort must
        // not be given such an ordering.
        if (std::isnan(ka) || std::isnan(kb)) return !std::isnan(ka) && std::isnan(kb);
        return descending ? ka > kb : ka < kb;
    });
    // This also shortens a longer list that came from a file: eight stored entries plus the new
    // one become five.
    if (list.size() > JsonSaveData::MaxRecords) list.resize(JsonSaveData::MaxRecords);
    field = std::move(list);
}

}  // namespace

Engine::Color JsonSaveData::bodyColor() const {
    Engine::Color c{0, 0, 0, 0};
    Engine::TryParseHtmlColor(_bodyColor, c);
    return c;
}

void JsonSaveData::set_bodyColor(Engine::Color c) { _bodyColor = Engine::ToHtmlStringRGB(c); }

void JsonSaveData::AddRecord(GameMode gameMode, float value) {
    // Generic because two record types, ArcadeRecord and RunForRecord, are ranked by distance.
    const auto distance = [](const auto& r) { return r.distance; };
    const auto time = [](const RunDistanceRecord& r) { return r.time; };
    // Distances rank from the largest down and times from the smallest up. There is no default
    // branch, so a value outside the enumeration matches no case and changes nothing.
    switch (gameMode) {
        case GameMode::Arcade: Insert(arcadeRecords, ArcadeRecord(value), distance, true); break;
        case GameMode::RunFor1Minutes: Insert(runFor1MinutesRecords, RunForRecord(value), distance, true); break;
        case GameMode::RunFor3Minutes: Insert(runFor3MinutesRecords, RunForRecord(value), distance, true); break;
        case GameMode::RunFor5Minutes: Insert(runFor5MinutesRecords, RunForRecord(value), distance, true); break;
        case GameMode::Run5km: Insert(run5kmRecords, RunDistanceRecord(value), time, false); break;
        case GameMode::Run10km: Insert(run10kmRecords, RunDistanceRecord(value), time, false); break;
        case GameMode::Run30km: Insert(run30kmRecords, RunDistanceRecord(value), time, false); break;
        case GameMode::FreeRoam: break;
    }
}

std::string JsonSaveData::ToJson() const {
    std::string out;
    // Only a first guess that saves some early reallocations; the string grows past it when
    // needed.
    out.reserve(1024);
    out += "{\"version\":";
    // Writes the member, not the constant: a document read with version 100 is written back as
    // 100.
    out += std::to_string(version);
    out += ',';
    AppendKey(out, "mileage");
    AppendNumber(out, mileage);
    out += ',';
    AppendKey(out, "steerAngleSetting");
    AppendNumber(out, steerAngleSetting);
    out += ',';
    AppendKey(out, "finalDriveRatioSetting");
    AppendNumber(out, finalDriveRatioSetting);
    out += ',';
    AppendKey(out, "suspensionSetting");
    AppendNumber(out, suspensionSetting);
    out += ',';
    AppendKey(out, "_bodyColor");
    AppendString(out, _bodyColor);
    out += ',';
    AppendKey(out, "options");
    out += '{';
    bool firstFlag = true;
    for (const Options::Field& f : Options::Fields()) {
        if (!firstFlag) out += ',';
        firstFlag = false;
        AppendKey(out, f.key);
        // Written as bare words, since ReadBool accepts only JSON booleans and refuses 0, 1 or
        // quoted text.
        out += options.*f.member ? "true" : "false";
    }
    out += "},";
    AppendRecords(out, "arcadeRecords", arcadeRecords);
    out += ',';
    AppendRecords(out, "runFor1MinutesRecords", runFor1MinutesRecords);
    out += ',';
    AppendRecords(out, "runFor3MinutesRecords", runFor3MinutesRecords);
    out += ',';
    AppendRecords(out, "runFor5MinutesRecords", runFor5MinutesRecords);
    out += ',';
    AppendRecords(out, "run5kmRecords", run5kmRecords);
    out += ',';
    AppendRecords(out, "run10kmRecords", run10kmRecords);
    out += ',';
    AppendRecords(out, "run30kmRecords", run30kmRecords);
    out += '}';
    return out;
}

JsonSaveData JsonSaveData::FromJson(std::string_view text) {
    ordered_json root;
    // The library's exceptions do not derive from std::runtime_error, so they are translated here;
    // a syntax error then reaches the caller as the same type as a wrong value.
    try {
        root = ordered_json::parse(text.begin(), text.end());
    } catch (const ordered_json::exception& e) {
        throw std::runtime_error(std::string("profile document: ") + e.what());
    }
    if (!root.is_object()) throw std::runtime_error("profile document: the root is not an object");

    // Everything is read into this local document, so a throw from a later key never leaves the
    // caller with a half-filled profile.
    JsonSaveData d;
    ReadInt32(root, "version", d.version);
    ReadDouble(root, "mileage", d.mileage);
    ReadFloat(root, "steerAngleSetting", d.steerAngleSetting);
    ReadFloat(root, "finalDriveRatioSetting", d.finalDriveRatioSetting);
    ReadFloat(root, "suspensionSetting", d.suspensionSetting);
    ReadString(root, "_bodyColor", d._bodyColor);
    // A document without options keeps all their defaults, and one with options may still leave
    // out single flags.
    if (const ordered_json* o = Find(root, "options")) {
        if (!o->is_object()) Bad("options", "is not an object");
        for (const Options::Field& f : Options::Fields()) ReadBool(*o, f.key, d.options.*f.member);
    }
    ReadRecords(root, "arcadeRecords", d.arcadeRecords);
    ReadRecords(root, "runFor1MinutesRecords", d.runFor1MinutesRecords);
    ReadRecords(root, "runFor3MinutesRecords", d.runFor3MinutesRecords);
    ReadRecords(root, "runFor5MinutesRecords", d.runFor5MinutesRecords);
    ReadRecords(root, "run5kmRecords", d.run5kmRecords);
    ReadRecords(root, "run10kmRecords", d.run10kmRecords);
    ReadRecords(root, "run30kmRecords", d.run30kmRecords);
    return d;
}

}  // namespace Kestrel::Json
