/*
 * Exercises WritePng from both ends. One test encodes a small RGBA image, decodes it with
 * stb_image and compares the pixels; the other hands over a short buffer, a zero width and an
 * unusable path, which must be refused. Both write into a directory named after the process id, so
 * test processes running at once do not overwrite each other's files.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/renderer.h"

namespace Kestrel::Engine {
namespace {

std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("kestrel_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(WritePng, WritesThePixelsTopRowFirst) {
    const int w = 3, h = 2;
    std::vector<std::uint8_t> rgba(w * h * 4);
    // Red climbs by 40 a pixel and green falls by 40, so pixel 5 holds 200 and 55. No two pixels
    // match, and a swapped row, column or channel fails the comparison.
    for (int i = 0; i < w * h; ++i) {
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(40 * i);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(255 - 40 * i);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(i < w ? 200 : 10);  // top row blue
        rgba[i * 4 + 3] = 255;
    }
    const std::string path = (TempDir() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, w, h, rgba, error)) << error;

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    // The size is asserted first because the checks below index up to byte 23.
    ASSERT_GT(bytes.size(), 24u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    EXPECT_EQ(bytes[19], w);  // IHDR width and height, big-endian
    EXPECT_EQ(bytes[23], h);

    int rw = 0, rh = 0, channels = 0;
    unsigned char* back = stbi_load(path.c_str(), &rw, &rh, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + w * h * 4), rgba);
    stbi_image_free(back);
}

TEST(WritePng, RefusesBadInputWithAReason) {
    std::string error;
    const std::string path = (TempDir() / "bad.png").string();
    // A 2 by 2 RGBA image needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_FALSE(WritePng(path, 2, 2, std::vector<std::uint8_t>(15), error));
    EXPECT_NE(error.find("16 expected"), std::string::npos) << error;
    EXPECT_FALSE(WritePng(path, 0, 2, {}, error));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(WritePng((TempDir() / "no" / "such" / "dir.png").string(), 1, 1, std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("dir.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace Kestrel::Engine
