/*
 * Parses a binary object stream into a Graph in one forward pass, using an explicit stack of
 * frames instead of recursion. Class and array records register an empty object under its id and
 * push a frame; the loop in Read then fills the slots of the top frame until it is full. An object
 * written inline leaves a reference in its parent's slot and is filled before the parent goes on.
 * Frames point into the object map, so its entries must stay in place until the stack is empty.
 * References are only stored here, and the Graph constructor checks that they resolve.
 */
#include "platform/nrbf/stream_reader.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/nrbf/byte_cursor.h"

namespace Kestrel::Engine::Nrbf {

namespace {

// Values are cast from a raw byte without a range check, so a byte outside the list can occur; it
// ends in the default case of ReadObjectRecord, which fails.
enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// The three offset shapes are followed by one lower bound per dimension in the stream; the others
// start at zero.
enum class ArrayShape : std::uint8_t {
    Single = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3, JaggedOffset = 4, RectangularOffset = 5,
};

// Arrays of more dimensions than this cannot be written by the platform that made the streams.
constexpr std::int32_t kMaxRank = 32;

// Bytes the smallest encoding of one value of the type takes; 0 for types we do not accept.
std::size_t MinimumSize(PrimitiveType type) {
    // ReadPrimitiveType refuses a type whose size is 0 here, and BeginArray divides by the result,
    // so an accepted type must have a nonzero size. Char counts as 1 because its UTF-8 form varies
    // in length.
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Char: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;  // Decimal (a text form we have no use for), Null, String, unassigned codes
    }
}

// A container being filled: a class instance's members or an array's elements.
struct Frame {
    // The vector belongs to an object in the reader's map. Its current size is the index of the
    // next slot, so no separate counter is kept.
    std::vector<Value>* slots;
    std::size_t count;
    const MemberType* types;  // per member, or one for all elements; null: every slot is a record
    // True for a class, where types is an array parallel to the members; false for an array, where
    // it points to a single MemberType that must not be indexed.
    bool perSlotTypes;
    bool isArray;

    const MemberType* TypeOf(std::size_t index) const {
        if (!types) return nullptr;
        return perSlotTypes ? &types[index] : types;
    }
};

// Good for one Read call: the cursor only moves forward and the objects are moved out at the end.
class StreamReader {
public:
    StreamReader(std::span<const std::uint8_t> bytes, const ReadLimits& limits) : in_(bytes), limits_(limits) {}

    Graph Read() {
        if (in_.ReadU8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
            in_.Fail("stream does not start with a header record");
        }
        // The root object has not been read yet, so whether this id exists is checked by the Graph
        // constructor.
        const std::int32_t rootId = in_.ReadI32();
        in_.ReadI32();  // header id: only meaningful for remoting messages
        const std::int32_t major = in_.ReadI32();
        const std::int32_t minor = in_.ReadI32();
        if (major != 1 || minor != 0) in_.Fail("unsupported stream version");

        for (;;) {
            // With no open container the next byte must start a top-level record. The end record
            // is accepted only here; inside a container it is an unexpected record type.
            if (stack_.empty()) {
                const auto type = static_cast<RecordType>(in_.ReadU8());
                if (type == RecordType::MessageEnd) break;
                if (type == RecordType::BinaryLibrary) {
                    ReadLibrary();
                } else if (type == RecordType::BinaryObjectString) {
                    ReadStringObject();
                } else {
                    ReadObjectRecord(type);
                }
                continue;
            }
            // This reference is valid only until a frame is pushed, which may reallocate the
            // stack, so it is not used after ReadSlotRecord.
            Frame& frame = stack_.back();
            const std::size_t index = frame.slots->size();
            // Tested before anything is read, so a class without members or an array of length 0
            // takes no content bytes.
            if (index == frame.count) {
                stack_.pop_back();
                continue;
            }
            const MemberType* type = frame.TypeOf(index);
            // A slot declared primitive holds the bare value with no record byte before it.
            // Reading a record here would take the value's first byte for a record type.
            if (type && type->binaryType == BinaryType::Primitive) {
                frame.slots->push_back(ReadPrimitive(type->primitive));
            } else {
                ReadSlotRecord();
            }
        }
        if (!in_.AtEnd()) in_.Fail("data after the end record");
        // The stack is empty at this point, so no frame still points into the map that is moved
        // away.
        return Graph(rootId, std::move(objects_));
    }

private:
    // One record in a member or element position; fills one slot (or a run of them), or none for a
    // library record, which may precede the value it serves.
    void ReadSlotRecord() {
        Frame& frame = stack_.back();
        std::vector<Value>* slots = frame.slots;
        const auto type = static_cast<RecordType>(in_.ReadU8());
        switch (type) {
            case RecordType::BinaryLibrary: ReadLibrary(); return;
            case RecordType::ObjectNull: slots->emplace_back(std::monostate{}); return;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // A run in a class would let one record fill several members, so only arrays take
                // one.
                if (!frame.isArray) in_.Fail("null run outside an array");
                const std::int64_t run =
                    type == RecordType::ObjectNullMultiple256 ? in_.ReadU8() : std::int64_t{in_.ReadI32()};
                // Must come before the cast below, which would turn a negative run into a huge
                // unsigned number. A run of 0 is refused too.
                if (run < 1) in_.Fail("null run of " + std::to_string(run));
                // With 10 elements of which 4 are filled, a run of 6 passes and a run of 7 fails.
                // This keeps the slot count from passing frame.count, which Read tests for
                // equality only.
                if (static_cast<std::uint64_t>(run) > frame.count - slots->size()) {
                    in_.Fail("null run longer than the rest of the array");
                }
                slots->insert(slots->end(), static_cast<std::size_t>(run), Value{std::monostate{}});
                return;
            }
            case RecordType::MemberReference: slots->emplace_back(ObjectRef{in_.ReadI32()}); return;
            // The string becomes an object with its own id, so later slots can share it through a
            // MemberReference.
            case RecordType::BinaryObjectString: slots->emplace_back(ObjectRef{ReadStringObject()}); return;
            // The value carries its own type byte, because the slot's declaration did not settle
            // its type as primitive.
            case RecordType::MemberPrimitiveTyped: slots->push_back(ReadPrimitive(ReadPrimitiveType())); return;
            default: {
                // An object written inline: it becomes an object of its own and the slot refers to
                // it. The frame reference is stale from here on; `slots` lives in a map node and is not.
                const std::int32_t id = ReadObjectRecord(type);
                // The child's frame is already on top of the stack, but its content is still
                // unread. Filling the parent's slot now means the parent resumes at the next index
                // once the child is popped.
                slots->emplace_back(ObjectRef{id});
                return;
            }
        }
    }

    // A record that defines a class instance or an array; pushes the frame that reads its content.
    std::int32_t ReadObjectRecord(RecordType type) {
        // Each case reads the record's head and returns the new object's id; the content follows
        // later through the pushed frame.
        switch (type) {
            case RecordType::ClassWithId: {
                const std::int32_t id = in_.ReadI32();
                const std::int32_t metadataId = in_.ReadI32();
                // The metadata id is the object id of the record that spelled out the class.
                // Instances made by this case add no entry, so their own ids cannot serve as
                // metadata ids.
                auto it = classInfos_.find(metadataId);
                if (it == classInfos_.end()) in_.Fail("class metadata id " + std::to_string(metadataId) + " is undefined");
                return BeginClass(id, it->second);
            }
            case RecordType::SystemClassWithMembers: return ReadClass(false, true);
            case RecordType::ClassWithMembers: return ReadClass(false, false);
            case RecordType::SystemClassWithMembersAndTypes: return ReadClass(true, true);
            case RecordType::ClassWithMembersAndTypes: return ReadClass(true, false);
            case RecordType::BinaryArray: return ReadBinaryArray();
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const std::int32_t id = in_.ReadI32();
                const std::int32_t length = in_.ReadI32();
                MemberType element;
                if (type == RecordType::ArraySinglePrimitive) {
                    element.binaryType = BinaryType::Primitive;
                    element.primitive = ReadPrimitiveType();
                } else {
                    element.binaryType = type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
                }
                // These short forms have one dimension that starts at 0, so they share BeginArray
                // with the general array record.
                return BeginArray(id, {length}, {0}, std::move(element));
            }
            default: in_.Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
        }
    }

    // Reads the class description in stream order: id, name, member names, member types if
    // present, then the library id unless it is a system class. The instance's values come after
    // all of this.
    std::int32_t ReadClass(bool withTypes, bool system) {
        const std::int32_t id = in_.ReadI32();
        auto info = std::make_shared<ClassInfo>();
        info->name = in_.ReadLengthPrefixedString();
        const std::int32_t count = in_.ReadI32();
        // Every member name takes at least its length byte.
        if (count < 0 || static_cast<std::size_t>(count) > in_.remaining()) in_.Fail("bad member count");
        info->memberNames.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) info->memberNames.push_back(in_.ReadLengthPrefixedString());
        if (withTypes) {
            // Each member has at least a one-byte type, so this bounds the resize below by the
            // bytes that are left.
            if (static_cast<std::size_t>(count) > in_.remaining()) in_.Fail("member types cut short");
            info->memberTypes.resize(static_cast<std::size_t>(count));
            // The stream stores the type bytes of all members first and their extra information
            // afterwards, so the two loops cannot be merged.
            for (MemberType& t : info->memberTypes) t.binaryType = ReadBinaryType();
            for (MemberType& t : info->memberTypes) ReadAdditionalTypeInfo(t);
        }
        if (system) {
            // A system class has no library id in the stream, but ClassObject::libraryName
            // dereferences the pointer, so it must still be set.
            info->libraryName = EmptyLibraryName();
        } else {
            const std::int32_t libraryId = in_.ReadI32();
            auto it = libraries_.find(libraryId);
            // Unlike the library id inside a member type, this one must name a library that has
            // already been read.
            if (it == libraries_.end()) in_.Fail("library id " + std::to_string(libraryId) + " is undefined");
            info->libraryName = it->second;
        }
        // Only the id's first use defines it; BeginClass rejects a duplicate before this matters.
        std::shared_ptr<const ClassInfo> shared = std::move(info);
        classInfos_.emplace(id, shared);
        return BeginClass(id, std::move(shared));
    }

    // Used for both newly described and reused classes, so each instance gets its own values but
    // shares the ClassInfo.
    std::int32_t BeginClass(std::int32_t id, std::shared_ptr<const ClassInfo> info) {
        ClassObject object;
        object.info = std::move(info);
        // A short record can reuse a class with many members, so the reservation is capped by the
        // bytes left. Null runs are refused in classes, so each member takes at least one byte.
        object.values.reserve(std::min(object.info->memberNames.size(), in_.remaining()));
        // The frame must point to the copy inside the map, not to the local object, which is gone
        // when this returns.
        auto& stored = std::get<ClassObject>(Register(id, std::move(object)));
        // Null makes the loop read a full record for every member, as the stream gave no types for
        // them.
        const MemberType* types = stored.info->memberTypes.empty() ? nullptr : stored.info->memberTypes.data();
        Push(Frame{&stored.values, stored.info->memberNames.size(), types, true, false});
        return id;
    }

    std::int32_t ReadBinaryArray() {
        const std::int32_t id = in_.ReadI32();
        const std::uint8_t shapeByte = in_.ReadU8();
        // Checked on the raw byte, so the cast below yields a listed shape.
        if (shapeByte > static_cast<std::uint8_t>(ArrayShape::RectangularOffset)) in_.Fail("unknown array shape");
        const auto shape = static_cast<ArrayShape>(shapeByte);
        const std::int32_t rank = in_.ReadI32();
        const bool multi = shape == ArrayShape::Rectangular || shape == ArrayShape::RectangularOffset;
        // Limits the rank before it sizes the vectors. Only rectangular shapes may have more than
        // one dimension; a jagged array is a single dimension whose elements are arrays.
        if (rank < 1 || rank > kMaxRank || (!multi && rank != 1)) in_.Fail("bad array rank");
        std::vector<std::int32_t> lengths, lowerBounds(static_cast<std::size_t>(rank), 0);
        for (std::int32_t i = 0; i < rank; ++i) lengths.push_back(in_.ReadI32());
        if (shape == ArrayShape::SingleOffset || shape == ArrayShape::JaggedOffset ||
            shape == ArrayShape::RectangularOffset) {
            for (auto& bound : lowerBounds) bound = in_.ReadI32();
        }
        MemberType element;
        element.binaryType = ReadBinaryType();
        ReadAdditionalTypeInfo(element);
        return BeginArray(id, std::move(lengths), std::move(lowerBounds), std::move(element));
    }

    std::int32_t BeginArray(std::int32_t id, std::vector<std::int32_t> lengths, std::vector<std::int32_t> lowerBounds,
                            MemberType element) {
        // Multiplies the dimensions, so lengths 3 and 4 give 3 and then 12 slots. Each step is
        // checked, so a first length above the limit fails even if a later one is 0.
        std::uint64_t total = 1;
        for (std::int32_t length : lengths) {
            if (length < 0) in_.Fail("negative array length");
            if (length != 0 && total > std::numeric_limits<std::uint64_t>::max() / static_cast<std::uint64_t>(length)) {
                in_.Fail("array size overflows");
            }
            total *= static_cast<std::uint64_t>(length);
            // arrayElements_ never exceeds the limit, because this test precedes every addition to
            // it, so the subtraction cannot wrap.
            if (total > limits_.maxArrayElements - arrayElements_) in_.Fail("arrays exceed the element limit");
        }
        // The limit covers all arrays of the stream together. A null run of a few bytes can fill a
        // great many elements, so the stream's size alone does not bound the memory.
        arrayElements_ += static_cast<std::size_t>(total);
        // Primitive elements have no null runs, so each needs its bytes in the stream. With 100
        // bytes left at most 25 Int32 elements pass. Dividing avoids an overflow in total times
        // size.
        if (element.binaryType == BinaryType::Primitive &&
            total > in_.remaining() / MinimumSize(element.primitive)) {
            in_.Fail("primitive array longer than the rest of the stream");
        }
        ArrayObject array;
        array.lengths = std::move(lengths);
        array.lowerBounds = std::move(lowerBounds);
        array.elementType = std::move(element);
        // Null runs may make an array longer than the bytes left, so reserve only what bytes can back.
        array.elements.reserve(std::min(static_cast<std::size_t>(total), in_.remaining()));
        auto& stored = std::get<ArrayObject>(Register(id, std::move(array)));
        // Both pointers lead into the registered array, so the element type stays available while
        // the elements are read.
        Push(Frame{&stored.elements, static_cast<std::size_t>(total), &stored.elementType, false, true});
        return id;
    }

    void Push(const Frame& frame) {
        // Depth counts containers still open, including full ones not yet popped. A chain in which
        // each object is written inline as the last member of the one before therefore adds a
        // frame per link.
        if (stack_.size() >= limits_.maxDepth) in_.Fail("objects nested too deeply");
        stack_.push_back(frame);
    }

    // A string is complete as soon as it is read, so it is registered without a frame.
    std::int32_t ReadStringObject() {
        const std::int32_t id = in_.ReadI32();
        Register(id, StringObject{in_.ReadLengthPrefixedString()});
        return id;
    }

    void ReadLibrary() {
        const std::int32_t id = in_.ReadI32();
        auto name = std::make_shared<const std::string>(in_.ReadLengthPrefixedString());
        if (!libraries_.emplace(id, std::move(name)).second) in_.Fail("duplicate library id " + std::to_string(id));
    }

    // Returns the stored object, whose address stays the same as more are added, since a std::map
    // does not move its nodes. The frames depend on this.
    Object& Register(std::int32_t id, Object object) {
        auto [it, inserted] = objects_.emplace(id, std::move(object));
        // emplace keeps the first object on a duplicate id, and failing here stops the second one
        // from filling it.
        if (!inserted) in_.Fail("duplicate object id " + std::to_string(id));
        return it->second;
    }

    BinaryType ReadBinaryType() {
        const std::uint8_t b = in_.ReadU8();
        if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) in_.Fail("unknown member type " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    // The other kinds, such as String and Object, have no extra bytes, so reading any for them
    // would shift everything that follows.
    void ReadAdditionalTypeInfo(MemberType& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: type.primitive = ReadPrimitiveType(); break;
            case BinaryType::SystemClass: type.typeName = in_.ReadLengthPrefixedString(); break;
            case BinaryType::Class:
                type.typeName = in_.ReadLengthPrefixedString();
                type.libraryId = in_.ReadI32();  // may name a library that is written later
                break;
            default: break;
        }
    }

    PrimitiveType ReadPrimitiveType() {
        const std::uint8_t b = in_.ReadU8();
        const auto type = static_cast<PrimitiveType>(b);
        // Refusing the type where it is read means that unsupported types never reach a
        // MemberType.
        if (MinimumSize(type) == 0) in_.Fail("unsupported primitive type " + std::to_string(b));
        return type;
    }

    // The C++ type of each returned expression selects the alternative of Value, so the casts
    // matter: without the one for SByte the value would be stored as an unsigned byte.
    Value ReadPrimitive(PrimitiveType type) {
        switch (type) {
            case PrimitiveType::Boolean: {
                const std::uint8_t b = in_.ReadU8();
                if (b > 1) in_.Fail("boolean byte " + std::to_string(b));
                return b == 1;
            }
            case PrimitiveType::Byte: return in_.ReadU8();
            case PrimitiveType::SByte: return static_cast<std::int8_t>(in_.ReadU8());
            case PrimitiveType::Char: return Char{in_.ReadUtf8Char()};
            case PrimitiveType::Int16: return static_cast<std::int16_t>(in_.ReadU16());
            case PrimitiveType::UInt16: return in_.ReadU16();
            case PrimitiveType::Int32: return in_.ReadI32();
            case PrimitiveType::UInt32: return in_.ReadU32();
            case PrimitiveType::Int64: return in_.ReadI64();
            case PrimitiveType::UInt64: return in_.ReadU64();
            // Takes the bits as they are instead of converting the number: 0x3F800000 becomes
            // 1.0f, not 1065353216.0f.
            case PrimitiveType::Single: return std::bit_cast<float>(in_.ReadU32());
            case PrimitiveType::Double: return std::bit_cast<double>(in_.ReadU64());
            case PrimitiveType::TimeSpan: return TimeSpanRaw{in_.ReadI64()};
            case PrimitiveType::DateTime: return DateTimeRaw{in_.ReadI64()};
            default: in_.Fail("unsupported primitive type " + std::to_string(static_cast<int>(type)));
        }
    }

    // Made on first use and then shared by all system classes of this stream.
    std::shared_ptr<const std::string> EmptyLibraryName() {
        if (!emptyLibrary_) emptyLibrary_ = std::make_shared<const std::string>();
        return emptyLibrary_;
    }

    // The single read position for all methods, so the order of their calls must match the order
    // of the bytes.
    ByteCursor in_;
    ReadLimits limits_;
    std::map<std::int32_t, Object> objects_;
    // Shared so that many classes of one library, or many instances of one class, cost one copy.
    std::map<std::int32_t, std::shared_ptr<const std::string>> libraries_;
    // Keyed by the object id of the instance whose record described the class.
    std::map<std::int32_t, std::shared_ptr<const ClassInfo>> classInfos_;
    std::shared_ptr<const std::string> emptyLibrary_;
    // Innermost open container last; only the last frame receives values.
    std::vector<Frame> stack_;
    std::size_t arrayElements_ = 0;
};

}  // namespace

// A fresh reader for each call, so ids, libraries and the element count do not carry over between
// streams.
Graph ReadStream(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    return StreamReader(bytes, limits).Read();
}

}  // namespace Kestrel::Engine::Nrbf
