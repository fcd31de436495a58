// The object graph of a binary object stream, as read by ReadStream (stream_reader.h).
//
// Objects are keyed by their stream id. Member and element values hold primitives inline and
// everything else (strings, class instances, arrays) as an ObjectRef, because the stream shares
// those by id: the same string or object may be referenced from many places.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Kestrel::Engine::Nrbf {

// Anything malformed in a stream: bad lengths, unknown records, dangling references, limits hit.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A character member, decoded from its UTF-8 form.
struct Char {
    char32_t codePoint = 0;
    bool operator==(const Char&) const = default;
};
// A date-time member as stored: ticks in the low 62 bits, kind in the top 2.
struct DateTimeRaw {
    std::int64_t raw = 0;
    bool operator==(const DateTimeRaw&) const = default;
};
// A time-span member: signed ticks of 100 ns.
struct TimeSpanRaw {
    std::int64_t ticks = 0;
    bool operator==(const TimeSpanRaw&) const = default;
};
// A reference to the object with this id (resolved: the graph holds it).
struct ObjectRef {
    std::int32_t id = 0;
    bool operator==(const ObjectRef&) const = default;
};

// std::monostate is null.
using Value = std::variant<std::monostate, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                           std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, Char,
                           DateTimeRaw, TimeSpanRaw, ObjectRef>;

enum class BinaryType : std::uint8_t {
    Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4, ObjectArray = 5, StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    None = 0, Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
    SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
};

// The declared type of a member or of array elements.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
    std::string typeName;                           // for SystemClass and Class
    std::int32_t libraryId = 0;                     // for Class
};

// Class metadata, shared by every instance that reuses it (the stream writes it once).
struct ClassInfo {
    std::string name;
    std::shared_ptr<const std::string> libraryName;  // empty for system classes
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // empty when the stream gave no member types
};

struct ClassObject {
    std::shared_ptr<const ClassInfo> info;
    std::vector<Value> values;  // one per member name, in stream order

    const std::string& className() const { return info->name; }
    const std::string& libraryName() const { return *info->libraryName; }
    // The first member of that name, or null when the class has none.
    const Value* Member(std::string_view name) const;
};

struct ArrayObject {
    std::vector<std::int32_t> lengths;      // one per dimension
    std::vector<std::int32_t> lowerBounds;  // one per dimension (zeros unless the stream gave them)
    MemberType elementType;
    std::vector<Value> elements;  // all dimensions flattened, last index fastest
};

struct StringObject {
    std::string text;  // valid UTF-8
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

class Graph {
public:
    // Takes the objects of a stream; throws FormatError unless the root and every reference
    // name an object of the set.
    Graph(std::int32_t rootId, std::map<std::int32_t, Object> objects);

    std::int32_t rootId() const { return rootId_; }
    const Object& Root() const { return objects_.at(rootId_); }
    std::size_t objectCount() const { return objects_.size(); }
    // Null when no object has that id.
    const Object* Find(std::int32_t id) const;

    // The object a value refers to, when it is a reference to one of that kind; null otherwise
    // (including for a null value).
    const ClassObject* FindClass(const Value& value) const;
    const ArrayObject* FindArray(const Value& value) const;
    const std::string* FindString(const Value& value) const;

private:
    std::int32_t rootId_;
    std::map<std::int32_t, Object> objects_;
};

}  // namespace Kestrel::Engine::Nrbf
