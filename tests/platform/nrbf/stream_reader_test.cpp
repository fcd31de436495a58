/*
 * Checks ReadStream in two ways: on fixture files loaded from disk, and on streams that Writer
 * assembles in memory. A test passes the bytes to ReadStream, then walks the returned Graph from
 * its root, following references with FindClass, FindArray and FindString. The malformed streams
 * have to end in a FormatError, and the table of handmade ones also compares part of the error
 * text. Writer checks nothing itself: it emits just the pieces it is told to, so the same calls
 * can build a good stream or a broken one.
 */
#include "platform/nrbf/stream_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Kestrel::Engine::Nrbf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing file is recorded as a failure, but the function still returns, with an empty vector,
// because the fatal ASSERT macros cannot be used in a function that returns a value. A caller
// expecting an error must therefore check for emptiness itself.
Bytes LoadFixture(const std::string& name) {
    std::ifstream file(std::string(KESTREL_FIXTURES_DIR) + "/legacy/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Builds streams byte by byte; the record codes are the format's.
struct Writer {
    // The bytes written so far; tests pass this to ReadStream once the chain of calls is complete.
    Bytes b;
    Writer& U8(std::uint8_t v) { b.push_back(v); return *this; }
    // Writes the lowest byte first. The cast to unsigned keeps the shift a plain bit operation for
    // negative values: -7 becomes F9 FF FF FF.
    Writer& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Writer& I64(std::int64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Writer& Raw(const Bytes& bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); return *this; }
    // The length goes first, in groups of seven bits with the lowest group first; the high bit
    // marks that another group follows. A length of 200 is written as C8 01: 200 & 0x7F is 0x48,
    // plus 0x80 because 200 exceeds 0x7F, then 200 >> 7 is 1. The length counts bytes, not
    // characters.
    Writer& Str(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        // The body has to run once even for an empty string, which still needs its single zero
        // length byte.
        do {
            U8(static_cast<std::uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
            n >>= 7;
        } while (n != 0);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The root id is the object that Graph::Root() must later find. The last two numbers are the
    // version pair; the "unknown version" case below writes 2 in place of the 1 and expects a
    // failure.
    Writer& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    // Tests usually pass id 2, which matches the default library argument of TypedClass, so the
    // two can be chained without naming the library again.
    Writer& Library(std::int32_t id, const std::string& name = "Lib") { return U8(12).I32(id).Str(name); }
    Writer& End() { return U8(11); }
    // ClassWithMembersAndTypes with members of the given binary types (no additional info needed
    // for String/Object); primitive members take a type code in `extra`.
    Writer& TypedClass(std::int32_t id, const std::string& name, const std::vector<std::string>& members,
                       const Bytes& binaryTypes, const Bytes& extra, std::int32_t library = 2) {
        // Only the description of the class is written. The member values must follow at once, in
        // the order of the names, or the reader takes whatever comes next for them.
        U8(5).I32(id).Str(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) Str(m);
        return Raw(binaryTypes).Raw(extra).I32(library);
    }
    // Writes the array's start only; records filling exactly `length` slots have to follow.
    Writer& ObjectArray(std::int32_t id, std::int32_t length) { return U8(16).I32(id).I32(length); }
    Writer& Ref(std::int32_t id) { return U8(9).I32(id); }
    Writer& Null() { return U8(10); }
    Writer& String(std::int32_t id, const std::string& s) { return U8(6).I32(id).Str(s); }
};

// A root with an int, a string and an object member referring forward to an array of three.
Writer GoodPrefix() {
    // Object 5 is referred to but not yet defined, and there is no end record. The caller has to
    // add both for a valid stream, or leave one out on purpose to get a broken one.
    Writer w;
    // The binary types 0, 1 and 2 stand for primitive, string and object. Only the primitive
    // member "a" needs an extra byte, and its 8 is the code for a 32-bit integer. The string gets
    // id 3, so later records can refer to "hi" again.
    w.Header(1).Library(2).TypedClass(1, "T", {"a", "s", "r"}, {0, 1, 2}, {8}).I32(-7).String(3, "hi").Ref(5);
    return w;
}

TEST(NrbfStreamReader, ReadsFixturesAsTheirSidecarsSay) {
    struct Case {
        const char* file;
        const char* rootClass;  // null: the read must fail
    };
    // The fixtures with odd contents, such as a bad colour or a null list, still have to read. At
    // this level only the structure of the stream counts, not whether the values make sense.
    const Case cases[] = {
        {"full.nrbf", "Kestrel.SaveData"},       {"six_arcade.nrbf", "Kestrel.SaveData"},
        {"bad_colour.nrbf", "Kestrel.SaveData"}, {"empty_lists.nrbf", "Kestrel.SaveData"},
        {"null_list.nrbf", "Kestrel.SaveData"},  {"other_root.nrbf", "Kestrel.Options"},
        {"truncated.nrbf", nullptr},             {"garbage.bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = LoadFixture(c.file);
        // Without this check a missing file would pass the failure cases, since an empty stream
        // throws FormatError as well.
        ASSERT_FALSE(bytes.empty());
        if (!c.rootClass) {
            EXPECT_THROW(ReadStream(bytes), FormatError);
            continue;
        }
        const Graph graph = ReadStream(bytes);
        // get_if gives null when the root is not a class, so the assertion below can report it
        // instead of std::get throwing.
        const auto* root = std::get_if<ClassObject>(&graph.Root());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->className(), c.rootClass);
        EXPECT_EQ(root->libraryName(), "KestrelLegacy, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    }
}

TEST(NrbfStreamReader, FullFixtureValuesAreBitExact) {
    const Graph graph = ReadStream(LoadFixture("full.nrbf"));
    const auto& root = std::get<ClassObject>(graph.Root());
    EXPECT_EQ(std::get<std::int32_t>(*root.Member("<version>k__BackingField")), 7);
    // Comparing bit patterns rules out any rounding on the way, which a tolerance would hide. This
    // pattern is the double 123456.75.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(*root.Member("mileage"))), 0x40FE240C00000000u);
    // The float nearest to 0.2, which has no exact binary form.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*root.Member("steerAngleSetting"))), 0x3E4CCCCDu);
    EXPECT_EQ(*graph.FindString(*root.Member("_bodyColor")), "#12AB34");

    // The member holds a reference rather than the object, so it has to be looked up through the
    // graph.
    const ClassObject* options = graph.FindClass(*root.Member("options"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->className(), "Kestrel.Options");
    EXPECT_EQ(std::get<bool>(*options->Member("enableAntiAliasing")), false);
    EXPECT_EQ(std::get<bool>(*options->Member("useMph")), true);

    // run30kmRecords: five records in an array of capacity eight.
    const ClassObject* list = graph.FindClass(*root.Member("<run30kmRecords>k__BackingField"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::get<std::int32_t>(*list->Member("_size")), 5);
    // The list's own count and the length of its backing array are separate values: slots 0 to 4
    // hold the records and slots 5 to 7 are null. That is why index 7 is checked for null and
    // index 4 is the last record.
    const ArrayObject* items = graph.FindArray(*list->Member("_items"));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->elements.size(), 8u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(items->elements[7]));
    const ClassObject* last = graph.FindClass(items->elements[4]);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->className(), "Kestrel.RunDistanceRecord");
    // This pattern is the float 1320.75.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*last->Member("<time>k__BackingField"))), 0x44A51800u);
    EXPECT_EQ(static_cast<std::uint64_t>(std::get<DateTimeRaw>(*last->Member("<dateTime>k__BackingField")).raw),
              0x48D80915B1823970u);
}

TEST(NrbfStreamReader, EmptyListsShareOneArrayAndSpareSlotsAreNull) {
    const Graph graph = ReadStream(LoadFixture("empty_lists.nrbf"));
    const auto& root = std::get<ClassObject>(graph.Root());
    const ClassObject* a = graph.FindClass(*root.Member("<runFor1MinutesRecords>k__BackingField"));
    const ClassObject* b = graph.FindClass(*root.Member("<runFor5MinutesRecords>k__BackingField"));
    ASSERT_TRUE(a && b);
    // Compares the references themselves, not the contents: both lists must name the same object
    // id, so two separate empty arrays would fail here.
    EXPECT_EQ(std::get<ObjectRef>(*a->Member("_items")), std::get<ObjectRef>(*b->Member("_items")));
    const ClassObject* spare = graph.FindClass(*root.Member("<run30kmRecords>k__BackingField"));
    ASSERT_NE(spare, nullptr);
    const ArrayObject* items = graph.FindArray(*spare->Member("_items"));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->elements.size(), 4u);
    for (const Value& v : items->elements) EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
}

TEST(NrbfStreamReader, EveryTruncationOfAGoodStreamFailsCleanly) {
    for (const char* name : {"full.nrbf", "empty_lists.nrbf", "other_root.nrbf"}) {
        const Bytes bytes = LoadFixture(name);
        // Tries each shorter prefix, from no bytes at all up to one byte short of the full file.
        // The full length is left out because that read has to succeed.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_THROW(ReadStream(std::span(bytes.data(), n)), FormatError) << name << " cut to " << n;
        }
        // The opposite case: the end record must be the last byte, so even a single zero after it
        // is an error.
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_THROW(ReadStream(longer), FormatError) << name << " with a trailing byte";
    }
}

TEST(NrbfStreamReader, HandcraftedStreamsReadWithTheirValues) {
    // Forward reference, inline string, null runs filling an array exactly, boxed primitive.
    Writer w = GoodPrefix();
    // The six slots are filled by a boxed 42, a reference to string 3, a run of two nulls with a
    // one-byte count (record 13) and a run of two with a four-byte count (record 14): 1 + 1 + 2 +
    // 2 = 6. Defining id 5 here also settles the forward reference from member "r".
    w.ObjectArray(5, 6).U8(8).U8(8).I32(42).Ref(3).U8(13).U8(2).U8(14).I32(2).End();
    const Graph graph = ReadStream(w.b);
    const auto& root = std::get<ClassObject>(graph.Root());
    EXPECT_EQ(root.libraryName(), "Lib");
    EXPECT_EQ(std::get<std::int32_t>(*root.Member("a")), -7);
    EXPECT_EQ(*graph.FindString(*root.Member("s")), "hi");
    // An unknown member name gives a null pointer, not an exception, so the other tests that
    // dereference Member directly rely on the name being there.
    EXPECT_EQ(root.Member("missing"), nullptr);
    const ArrayObject* array = graph.FindArray(*root.Member("r"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->elements.size(), 6u);
    EXPECT_EQ(std::get<std::int32_t>(array->elements[0]), 42);
    EXPECT_EQ(*graph.FindString(array->elements[1]), "hi");
    for (std::size_t i = 2; i < 6; ++i) EXPECT_TRUE(std::holds_alternative<std::monostate>(array->elements[i]));
}

TEST(NrbfStreamReader, ReadsEveryPrimitiveType) {
    Writer w;
    // Record 4 describes a class without a library id, so no Library record is needed before it.
    w.Header(1).U8(4).I32(1).Str("P").I32(14);
    for (int i = 0; i < 14; ++i) w.Str("m" + std::to_string(i));
    // Fourteen zeros mark every member as primitive; the type codes then follow as a separate list
    // in the same order.
    for (int i = 0; i < 14; ++i) w.U8(0);
    // Codes 4 and 5 are missing from the list on purpose: 5 is the decimal type, which the reader
    // refuses (see "decimal member" below).
    w.Raw({1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The values follow with no padding or tags, so one wrong width would shift all that come
    // after. The char is the exception to fixed widths: it is UTF-8, here the two bytes C3 A9 for
    // U+00E9. FE FF is the 16-bit -2, lowest byte first.
    w.U8(1).U8(0xFE).Raw({0xC3, 0xA9}).I64(std::bit_cast<std::int64_t>(-2.5)).Raw({0xFE, 0xFF}).I32(-3).I64(-4);
    w.U8(0x80).I32(std::bit_cast<std::int32_t>(1.5f)).I64(-5).I64(0x48D80915B1823970).Raw({0xFF, 0xFF});
    w.I32(-1).I64(-1).End();
    const Graph graph = ReadStream(w.b);
    const auto& v = std::get<ClassObject>(graph.Root()).values;
    ASSERT_EQ(v.size(), 14u);
    // Comparing whole Values checks the stored type as well as the number, since variants holding
    // different alternatives are never equal. An int32 -3 stored as an int64 would fail.
    EXPECT_EQ(v[0], Value{true});
    EXPECT_EQ(v[1], Value{std::uint8_t{0xFE}});
    EXPECT_EQ(v[2], Value{Char{U'\u00E9'}});
    EXPECT_EQ(v[3], Value{-2.5});
    EXPECT_EQ(v[4], Value{std::int16_t{-2}});
    EXPECT_EQ(v[5], Value{std::int32_t{-3}});
    EXPECT_EQ(v[6], Value{std::int64_t{-4}});
    EXPECT_EQ(v[7], Value{std::int8_t{-128}});
    EXPECT_EQ(v[8], Value{1.5f});
    EXPECT_EQ(v[9], Value{TimeSpanRaw{-5}});
    EXPECT_EQ(v[10], Value{DateTimeRaw{0x48D80915B1823970}});
    EXPECT_EQ(v[11], Value{std::uint16_t{0xFFFF}});
    EXPECT_EQ(v[12], Value{std::uint32_t{0xFFFFFFFF}});
    EXPECT_EQ(v[13], Value{std::uint64_t{0xFFFFFFFFFFFFFFFF}});
}

TEST(NrbfStreamReader, ReadsReusedMetadataUntypedClassesAndOtherArrays) {
    Writer w;
    w.Header(1).Library(2);
    // Root: an untyped class whose members are all records.
    w.U8(3).I32(1).Str("Root").I32(3).Str("x").Str("y").Str("z").I32(2);
    // Fills "x". The next two records fill "y" and "z", because each member of an untyped class is
    // a complete record.
    w.U8(8).U8(8).I32(5);                                                // boxed int
    w.TypedClass(3, "Point", {"px", "py"}, {0, 0}, {8, 8}).I32(1).I32(2);  // inline instance
    // Record 1 carries the new object's id, 4, and then the id of the object whose class
    // description it borrows, 3. No names or types are repeated, so the two integers are read as
    // px and py.
    w.U8(1).I32(4).I32(3).I32(10).I32(20);                               // reuses Point's metadata
    // A 2x3 rectangular int array, and a single-dimensional primitive array.
    w.U8(7).I32(6).U8(2).I32(2).I32(2).I32(3).U8(0).U8(8);
    // The array's elements are stored flat, 2 * 3 = 6 of them, with no marks between rows.
    for (int i = 0; i < 6; ++i) w.I32(i);
    // Code 6 is the double, so each element takes eight bytes.
    w.U8(15).I32(7).I32(2).U8(6).I64(0).I64(0);
    w.End();
    const Graph graph = ReadStream(w.b);
    const auto& root = std::get<ClassObject>(graph.Root());
    EXPECT_EQ(std::get<std::int32_t>(*root.Member("x")), 5);
    const ClassObject* reused = graph.FindClass(*root.Member("z"));
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->className(), "Point");
    EXPECT_EQ(std::get<std::int32_t>(*reused->Member("py")), 20);
    // Nothing in the root refers to objects 6 and 7. They stand on their own between the root and
    // the end record, so they can only be reached by id.
    const auto& grid = std::get<ArrayObject>(*graph.Find(6));
    EXPECT_EQ(grid.lengths, (std::vector<std::int32_t>{2, 3}));
    ASSERT_EQ(grid.elements.size(), 6u);
    EXPECT_EQ(std::get<std::int32_t>(grid.elements[5]), 5);
    EXPECT_EQ(std::get<ArrayObject>(*graph.Find(7)).elements.size(), 2u);
}

TEST(NrbfStreamReader, RejectsMalformedStreams) {
    struct Case {
        const char* what;
        const char* message;  // part of the error text, so that a case fails for its own reason
        // A function rather than finished bytes, so each stream is built only when its case runs.
        std::function<Writer()> build;
    };
    // Puts the body's records after GoodPrefix, where object 5 is still awaited. The body is
    // captured by value because the returned lambda outlives this call.
    const auto withArray = [](std::function<void(Writer&)> body) {
        return [body] {
            Writer w = GoodPrefix();
            body(w);
            return w;
        };
    };
    // Many cases sit just past a boundary. The length FF FF FF FF 0F decodes to 32 set bits, one
    // more than allowed, while 80 80 80 80 80 00 would decode to zero but takes too many bytes. In
    // "null run past the rest", one null plus a run of three needs four slots where there are
    // three. The huge counts must be refused by their value, since the elements they promise never
    // follow.
    const std::vector<Case> cases = {
        {"no header", "header record", [] { return Writer().End(); }},
        {"unknown version", "version", [] { return Writer().U8(0).I32(1).I32(-1).I32(2).I32(0).End(); }},
        {"undefined root", "root object", [] { return Writer().Header(9).String(1, "x").End(); }},
        {"dangling reference", "undefined object id 77", withArray([](Writer& w) { w.ObjectArray(5, 1).Ref(77).End(); })},
        {"reference never defined", "undefined object id 5", [] { return GoodPrefix().End(); }},
        {"duplicate object id", "duplicate object id 5", withArray([](Writer& w) { w.ObjectArray(5, 0).String(5, "again").End(); })},
        {"duplicate string id", "duplicate object id 3", withArray([](Writer& w) { w.ObjectArray(5, 1).String(3, "x").End(); })},
        {"duplicate library id", "duplicate library", [] { return Writer().Header().Library(2).Library(2).String(1, "x").End(); }},
        {"undefined library", "library id 4", [] { return Writer().Header().TypedClass(1, "T", {}, {}, {}, 4).End(); }},
        {"undefined metadata", "metadata id 8", [] { return Writer().Header().U8(1).I32(1).I32(8).End(); }},
        {"huge member count", "member count", [] { return Writer().Header().U8(4).I32(1).Str("T").I32(0x7FFFFFFF).End(); }},
        {"negative member count", "member count", [] { return Writer().Header().U8(4).I32(1).Str("T").I32(-1).End(); }},
        {"huge object array", "element limit", [] { return Writer().Header().ObjectArray(1, 0x7FFFFFFF).End(); }},
        {"negative array length", "negative array length", [] { return Writer().Header().ObjectArray(1, -1).End(); }},
        {"primitive array longer than input", "longer than the rest", [] { return Writer().Header().U8(15).I32(1).I32(1000).U8(8).I32(0).End(); }},
        {"rectangular size beyond the limit", "element limit",
         [] { return Writer().Header().U8(7).I32(1).U8(2).I32(3).I32(0x7FFFFFFF).I32(0x7FFFFFFF).I32(0x7FFFFFFF).U8(2).End(); }},
        {"bad array rank", "rank", [] { return Writer().Header().U8(7).I32(1).U8(0).I32(2).I32(1).I32(1).U8(2).Null().End(); }},
        {"string longer than input", "ends early", [] { return Writer().Header().U8(6).I32(1).U8(50).Raw({'a', 'b'}).End(); }},
        {"string length of six bytes", "31 bits", [] { return Writer().Header().U8(6).I32(1).Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}).End(); }},
        {"string length beyond 31 bits", "31 bits", [] { return Writer().Header().U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).End(); }},
        {"string not UTF-8", "UTF-8", [] { return Writer().Header().U8(6).I32(1).Str("\xC3(").End(); }},
        {"string with encoded surrogate", "UTF-8", [] { return Writer().Header().U8(6).I32(1).Str("\xED\xA0\x80").End(); }},
        {"overlong UTF-8", "UTF-8", [] { return Writer().Header().U8(6).I32(1).Str("\xC0\xAF").End(); }},
        {"null run longer than array", "null run longer", withArray([](Writer& w) { w.ObjectArray(5, 3).U8(13).U8(4).End(); })},
        {"null run past the rest", "null run longer", withArray([](Writer& w) { w.ObjectArray(5, 3).Null().U8(14).I32(3).End(); })},
        {"huge null run", "null run longer", withArray([](Writer& w) { w.ObjectArray(5, 3).U8(14).I32(0x7FFFFFFF).End(); })},
        {"empty null run", "null run of 0", withArray([](Writer& w) { w.ObjectArray(5, 1).U8(13).U8(0).Null().End(); })},
        {"negative null run", "null run of -1", withArray([](Writer& w) { w.ObjectArray(5, 1).U8(14).I32(-1).End(); })},
        {"null run in a class", "outside an array", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {2}, {}).U8(13).U8(1).End(); }},
        {"array elements over the limit", "element limit",
         [] { return Writer().Header().ObjectArray(1, (1 << 20) + 1).U8(14).I32((1 << 20) + 1).End(); }},
        {"unknown record type", "record type 21", withArray([](Writer& w) { w.U8(21).End(); })},
        {"record type 0xFF", "record type 255", withArray([](Writer& w) { w.U8(0xFF).End(); })},
        {"end record in a member", "record type 11", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {2}, {}).End(); }},
        {"header in a member", "record type 0", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {2}, {}).Header().End(); }},
        {"unknown member type", "member type 8", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {8}, {}).End(); }},
        {"decimal member", "primitive type 5", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {0}, {5}).Str("1.5").End(); }},
        {"primitive type 17", "primitive type 17", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {0}, {17}).End(); }},
        {"boolean byte 2", "boolean byte 2", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {0}, {1}).U8(2).End(); }},
        {"bad char", "UTF-8", [] { return Writer().Header().Library(2).TypedClass(1, "T", {"o"}, {0}, {3}).U8(0xFF).End(); }},
        {"boxed null type", "primitive type 17", withArray([](Writer& w) { w.ObjectArray(5, 1).U8(8).U8(17).End(); })},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.build().b;
        // Written out instead of EXPECT_THROW because the message has to be examined too. An
        // exception of another type is not caught here and fails the whole test.
        try {
            ReadStream(bytes);
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(NrbfStreamReader, NestingIsBoundedAndCyclesAreKept) {
    // Each array's single element is the next array, so `depth` arrays are open at once when the
    // innermost null is read.
    const auto nested = [](int depth) {
        Writer w;
        w.Header(1);
        for (int i = 1; i <= depth; ++i) w.ObjectArray(i, 1);
        w.Null().End();
        return w.b;
    };
    // 64 and 65 pin the default limit from both sides.
    EXPECT_NO_THROW(ReadStream(nested(64)));
    EXPECT_THROW(ReadStream(nested(65)), FormatError);
    // Far beyond the limit, to show that the reader stops at the bound instead of following the
    // nesting down to the end.
    EXPECT_THROW(ReadStream(nested(100000)), FormatError);
    // The same 65 levels read once the limit is raised, so it was the depth that was refused and
    // not the stream.
    EXPECT_NO_THROW(ReadStream(nested(65), ReadLimits{.maxDepth = 65}));

    Writer cycle;
    // Both elements refer to the array that contains them, which is still incomplete when the
    // references are read.
    cycle.Header(1).ObjectArray(1, 2).Ref(1).Ref(1).End();
    const Graph graph = ReadStream(cycle.b);
    // Compares addresses: following the reference must lead back to the very same object, not to a
    // copy of it.
    EXPECT_EQ(graph.FindArray(std::get<ArrayObject>(graph.Root()).elements[0]), &std::get<ArrayObject>(graph.Root()));
}

}  // namespace
}  // namespace Kestrel::Engine::Nrbf
