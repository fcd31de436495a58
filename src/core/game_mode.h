// The game modes and the session's state. The numeric values are stored in profiles and scenes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace Kestrel {

enum class GameMode : int32_t {
    FreeRoam = 0,
    Arcade = 1,
    RunFor1Minutes = 5,
    RunFor3Minutes = 15,
    RunFor5Minutes = 60,
    Run5km = 10,
    Run10km = 30,
    Run30km = 100,
};

enum class GameState : int32_t { NotStarted = 0, On = 1, Finished = 2 };

inline constexpr std::array<std::pair<GameMode, std::string_view>, 8> kGameModeNames{{
    {GameMode::FreeRoam, "FreeRoam"},
    {GameMode::Arcade, "Arcade"},
    {GameMode::RunFor1Minutes, "RunFor1Minutes"},
    {GameMode::RunFor3Minutes, "RunFor3Minutes"},
    {GameMode::RunFor5Minutes, "RunFor5Minutes"},
    {GameMode::Run5km, "Run5km"},
    {GameMode::Run10km, "Run10km"},
    {GameMode::Run30km, "Run30km"},
}};

// The enumerator's name; empty for a value outside the enumeration.
constexpr std::string_view GameModeName(GameMode mode) {
    for (const auto& [m, name] : kGameModeNames)
        if (m == mode) return name;
    return {};
}

// The mode named exactly like its enumerator (case-sensitive).
constexpr std::optional<GameMode> ParseGameMode(std::string_view name) {
    for (const auto& [m, n] : kGameModeNames)
        if (n == name) return m;
    return std::nullopt;
}

}  // namespace Kestrel
