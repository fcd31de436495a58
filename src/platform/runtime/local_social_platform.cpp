/*
 * Signs a player in with a name kept in a small JSON file, which the constructor reads once.
 * Authenticate stores the caller's callback in pending_ and shows the name page; SubmitName or
 * CancelSignIn later empties pending_ and calls it with the outcome. Stored and typed names both
 * go through CleanName, so the same rule decides what is loaded and what is written.
 */
#include "platform/runtime/local_social_platform.h"

#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/files/file_system.h"
#include "platform/files/small_file.h"

namespace Kestrel::Engine {

namespace {

// A name and its key are a few dozen bytes; anything near this is not the game's file.
constexpr std::size_t kMaxFileBytes = 4096;

// Strict UTF-8: the code point at `i` (advancing it), or nothing for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> Decode(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07;
    else return std::nullopt;
    // i + extra is the index of the last byte of the sequence, so one cut off by the end of the
    // text is refused before the loop reads past it.
    if (i + extra >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = cp << 6 | (b & 0x3F);
    }
    // Lowest code point that needs 0, 1, 2 or 3 continuation bytes. The bytes C0 AF decode to
    // 0x2F, which is below 0x80 and so refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    return cp;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029; }

}  // namespace

std::optional<std::string> LocalSocialPlatform::CleanName(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size();) {
        // Decode moves i only when it succeeds; a failure returns here, so the loop cannot stand
        // still.
        const auto cp = Decode(name, i);
        if (!cp || IsControl(*cp) || ++count > kMaxNameLength) return std::nullopt;
    }
    return std::string(name);
}

LocalSocialPlatform::LocalSocialPlatform(std::string dataDirectory) : directory_(std::move(dataDirectory)) {
    if (directory_.empty()) return;
    const std::string path = directory_ + std::string(kPlayerFile);
    try {
        auto bytes = ReadSmallFileIfPresent(path, kMaxFileBytes);
        if (!bytes) return;
        // With exceptions off, malformed text gives a discarded value, which is no object and so
        // ends in readProblem_ below.
        const auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
        const auto it = doc.is_object() ? doc.find("playerName") : doc.end();
        std::optional<std::string> name;
        if (doc.is_object() && it != doc.end() && it->is_string()) name = CleanName(it->get<std::string>());
        if (name) name_ = *name;
        else readProblem_ = path + ": not a player name; nobody is signed in";
    } catch (const std::exception& e) {
        readProblem_ = std::string(e.what()) + "; nobody is signed in";
    }
}

void LocalSocialPlatform::Authenticate(std::function<void(bool)> done) {
    if (authenticated()) {
        if (done) done(true);
        return;
    }
    if (!screens.askName) {
        if (done) done(false);
        return;
    }
    if (auto earlier = std::exchange(pending_, nullptr)) earlier(false);
    // Kept even when the caller does not care, so that the page knows a request waits.
    pending_ = done ? std::move(done) : [](bool) {};
    // Called after pending_ is set, because the page may answer from inside this call.
    screens.askName();
}

void LocalSocialPlatform::ShowLeaderboardUI() {
    if (authenticated() && screens.leaderboards) screens.leaderboards();
}

void LocalSocialPlatform::ShowAchievementsUI() {
    if (authenticated() && screens.achievements) screens.achievements();
}

std::string LocalSocialPlatform::SubmitName(std::string_view typed) {
    const std::optional<std::string> name = CleanName(typed);
    if (!name) return "Choose a name of 1 to " + std::to_string(kMaxNameLength) + " letters.";
    if (!directory_.empty()) {
        // dump() throws on invalid UTF-8 and stands outside the try; CleanName has already refused
        // such text.
        const std::string text = nlohmann::json{{"playerName", *name}}.dump();
        try {
            CreateDirectories(directory_);
            ReplaceSmallFile(directory_ + std::string(kPlayerFile),
                             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        } catch (const std::exception& e) {
            return std::string("The name could not be kept: ") + e.what();
        }
    }
    // Taken over only once the file is written: a failed write returns above with the old name and
    // the waiting request untouched, so the page can submit again. It also precedes the callback,
    // which therefore finds the player signed in.
    name_ = *name;
    readProblem_.clear();
    if (auto done = std::exchange(pending_, nullptr)) done(true);
    return {};
}

void LocalSocialPlatform::CancelSignIn() {
    if (auto done = std::exchange(pending_, nullptr)) done(false);
}

}  // namespace Kestrel::Engine
