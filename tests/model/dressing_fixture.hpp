/*
 * Gives a store test its own folder on disk, a fixed present and minimal garments. A test
 * typically writes a library to ScratchFolder::file(), opens a Dressing on path(), then reads the
 * file back to compare it byte for byte. PinnedClock holds for as long as it lives, so it must
 * outlast the store calls that ask for the time.
 */
#pragma once
// Small helpers shared by the wardrobe store's tests: a scratch folder, garments, fixed days.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "model/dressing.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::model::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, which then
        // holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "dressing-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    // Owner rights come back first, because a test may have made the folder read-only and its
    // entries could then not be deleted. Errors are dropped, as a destructor must not throw.
    ~ScratchFolder() {
        ::chmod(path_.c_str(), 0700);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time, perhaps while the other owner still uses
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file() const { return path_ / std::string(Dressing::fileName); }

private:
    std::filesystem::path path_;
};

// Gives an empty string when the file cannot be opened.
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline Garment garment(std::string id, Category category = Category::top) {
    Garment g;
    g.id = std::move(id);
    // Uses g.id because id has been moved from.
    g.name = "Pièce " + g.id;
    g.category = category;
    return g;
}

inline Look lookOf(const std::vector<std::string>& ids) {
    Look look;
    for (const auto& id : ids) look.items.push_back(garment(id));
    return look;
}

inline LibraryData libraryWith(const std::vector<std::string>& ids) {
    LibraryData library;
    for (const auto& id : ids) library.garments.push_back(garment(id));
    return library;
}

// The device zone and "now" pinned for a test: Zurich, at the given local time.
class PinnedClock {
public:
    // The members must stay declared in this order: now_ is computed by at(), which needs zone_,
    // and the clock hook then copies now_. The hook captures the value rather than this object.
    explicit PinnedClock(int year, int month, int day, int hour = 12)
        : zone_(platform::dates::TimeZone::named("Europe/Zurich")),
          scopedZone_(zone_),
          now_(at(year, month, day, hour)),
          scopedClock_([now = now_] { return now; }) {}

    Date now() const { return now_; }
    Date at(int year, int month, int day, int hour = 12) const {
        return *platform::dates::makeDate({year, month, day, hour, 0, 0, 0}, zone_);
    }

private:
    platform::dates::TimeZone zone_;
    platform::dates::ScopedDeviceTimeZone scopedZone_;
    Date now_;
    platform::dates::ScopedClockHook scopedClock_;
};

}  // namespace brindlery::model::testing
