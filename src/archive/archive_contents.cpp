#include "archive/archive_contents.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/archive_issue.hpp"
#include "archive/dressing_restore.hpp"
#include "archive/stored_zip.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"
#include "platform/json/writer.hpp"
#include "platform/text/text.hpp"

namespace brindlery::archive::ArchiveContents {

using model::Garment;
using model::LibraryData;

namespace {

// ---- Catalogue ------------------------------------------------------------------------------

constexpr std::string_view dot = " · ";

void cell(std::string& out, std::string_view value) {
    out.push_back('"');
    const std::string trimmed = platform::text::trimmed(value);
    if (!trimmed.empty()) {
        const char first = trimmed.front();
        if (first == '=' || first == '+' || first == '-' || first == '@') out.push_back('\'');
    }
    for (char c : value) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string yesNo(bool value) { return value ? "Oui" : "Non"; }

std::string seasons(const std::optional<std::vector<model::Season>>& list) {
    std::string text;
    if (!list) return text;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i > 0) text += ", ";
        text += model::label((*list)[i]);
    }
    return text;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

void row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(';');
        cell(out, cells[i]);
    }
    out += "\r\n";
}

std::vector<std::string> values(const Garment& g, bool eldroOrigin) {
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(std::string()); };
    const auto& profile = g.profile;
    std::vector<std::string> parts;
    if (g.fitLabel) parts.push_back(*g.fitLabel);
    if (profile && profile->cut) parts.push_back(*profile->cut);
    std::string reference;
    if (g.productCode) reference = *g.productCode;
    else if (profile && profile->reference) reference = *profile->reference;

    std::string origin;
    if (profile) {
        if (profile->fromOstrel) origin = "Saisons et styles d’Ostrel";
        else origin = eldroOrigin ? "Suggestions d’Eldro" : "Suggestions d’Ulvar!";
    }

    return {
        g.id,
        g.name,
        std::string(model::label(g.category)),
        g.brand,
        g.color,
        std::to_string(g.warmth),
        std::to_string(g.formality),
        yesNo(g.waterproof),
        yesNo(g.favorite),
        yesNo(g.available),
        g.photo ? std::string(photosEntryPrefix) + *g.photo : std::string(),
        g.notes,
        text(g.feedback),
        seasons(g.preferredSeasons),
        seasons(g.excludedSeasons),
        yesNo(g.reviewed.value_or(false)),
        text(g.modelName),
        text(g.material),
        text(g.details),
        text(g.sizeLabel),
        profile ? std::to_string(profile->number) : std::string(),
        profile ? model::seasonText(*profile) : std::string(),
        profile ? joined(profile->labels, dot) : std::string(),
        origin,
        joined(parts, dot),
        reference,
        profile ? text(profile->evidence) : std::string(),
        text(g.quantityLabel),
    };
}

const std::vector<std::string>& headers() {
    static const std::vector<std::string> names{"Identifiant", "Nom", "Catégorie", "Marque", "Couleur",
        "Chaleur (0–4)", "Style (0–3)", "Imperméable", "Favori", "Disponible", "Photo", "Notes",
        "Mes commentaires", "Saisons préférées", "Saisons exclues", "Classement vérifié", "Modèle", "Matière",
        "Détails", "Taille", "Repère", "Saisons indicatives", "Usages", "Origine des usages", "Coupe",
        "Référence", "Provenance", "Quantité"};
    return names;
}

// ---- Photos ---------------------------------------------------------------------------------

// The export's own, looser test: enough that the name cannot leave the photo folder. The import's
// rule then refuses anything else it does not take, with its own error.
bool exportableName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    return !platform::text::containsControl(name) && name.find('\0') == std::string_view::npos;
}

// The bytes of a regular file that is not a symbolic link, read without following one.
Bytes readPhoto(const std::filesystem::path& file, const std::string& garmentName) {
    const auto fail = [&] { return ExportError(ExportIssue::photo, garmentName); };
    platform::files::Attributes attributes;
    try {
        attributes = platform::files::attributes(file);
    } catch (const std::exception&) {
        throw fail();
    }
    if (!attributes.exists || !attributes.isRegular || attributes.isSymlink) throw fail();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw fail();
    Bytes bytes;
    try {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw fail();
        bytes = platform::files::readDescriptor(fd, maxArchiveBytes);
    } catch (const Error<platform::files::FileIssue>& error) {
        ::close(fd);
        // Larger than any archive the import takes: its own verdict, without reading further.
        if (error.code() == platform::files::FileIssue::tooLarge) throw ArchiveError(ArchiveIssue::limit);
        throw fail();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (bytes.empty()) throw fail();
    return bytes;
}

std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string csv(std::span<const Garment> garments, bool eldroOrigin) {
    std::string out = "\xEF\xBB\xBF";
    out.reserve(512 + garments.size() * 256);
    row(out, headers());
    for (const Garment& garment : garments) row(out, values(garment, eldroOrigin));
    return out;
}

Bytes build(const LibraryData& library, const Locate& locate) {
    platform::json::WriteOptions options;
    options.pretty = true;
    options.escapeSlashes = false;

    StoredZIP zip;
    const std::string libraryJSON = platform::json::write(model::toJson(library), options);
    nlohmann::json garments = nlohmann::json::array();
    for (const Garment& garment : library.garments) garments.push_back(model::toJson(garment));
    const std::string garmentsJSON = platform::json::write(garments, options);
    const std::string catalogue = csv(library.garments, false);
    zip.append(libraryEntryName, spanOf(libraryJSON));
    zip.append(garmentsEntryName, spanOf(garmentsJSON));
    zip.append(catalogueEntryName, spanOf(catalogue));
    zip.append(photosEntryPrefix, {});

    // The pieces, then for each of them its original and then its edited photo as a variant.
    std::vector<const Garment*> pieces;
    for (const Garment& garment : library.garments) pieces.push_back(&garment);
    if (library.trash) {
        for (const auto& discarded : *library.trash) pieces.push_back(&discarded.piece);
    }
    std::vector<Garment> work;
    work.reserve(pieces.size() * 3);
    for (const Garment* piece : pieces) work.push_back(*piece);
    for (const Garment* piece : pieces) {
        if (piece->originalPhoto) {
            work.push_back(*piece);
            work.back().photo = piece->originalPhoto;
        }
        if (piece->editedPhoto) {
            work.push_back(*piece);
            work.back().photo = piece->editedPhoto;
        }
    }

    std::unordered_set<std::string> written;
    for (const Garment& garment : work) {
        if (!garment.photo || !written.insert(*garment.photo).second) continue;
        const std::string& name = *garment.photo;
        if (!exportableName(name)) throw ExportError(ExportIssue::photo, garment.name);
        const auto file = locate(garment);
        if (!file) throw ExportError(ExportIssue::photo, garment.name);
        const Bytes bytes = readPhoto(*file, garment.name);
        zip.append(std::string(photosEntryPrefix) + name, bytes);
    }

    auto archive = std::make_shared<Bytes>(zip.finish());
    // The same check an import runs; only its verdict matters here.
    { const DressingRestore check{std::shared_ptr<const Bytes>(archive)}; }
    return std::move(*archive);
}

}  // namespace brindlery::archive::ArchiveContents
