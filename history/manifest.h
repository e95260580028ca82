#pragma once
// A saved run's manifest: one small JSON file beside the run's files in its machine's folder, written
// last and never changed, so that a run is in the history once its manifest is. It lists each file with
// its role, size and SHA-256, and holds the run's summary, so that the index can be rebuilt from the
// folder alone.
//
//   {"format": "alignment history manifest", "version": 1, "machine": "Frame 7",
//    "saved_by": "LAB-PC-2", "run": {...the summary...},
//    "files": [{"role": "pdf", "name": "alignment_report_20270103_101500.pdf", "size": 48213,
//               "sha256": "9f86d0..."}, ...]}

#include "run_summary.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Manifests end in this; each saved run has one.
inline constexpr const char* MANIFEST_SUFFIX = ".manifest.json";

/// A manifest is a few kilobytes; one larger than this is unreadable ("larger than 1 MiB").
inline constexpr std::int64_t MANIFEST_MAX_BYTES = 1024 * 1024;

/// One file of a run, in its machine's folder.
struct ManifestFile {
    std::string role; ///< "pdf", "csv", "xlsx", "record"
    std::string name; ///< the file's name in the machine's folder
    std::int64_t size = 0;
    std::string sha256; ///< lower-case hex
    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

struct Manifest {
    RunSummary run;
    std::string saved_by; ///< the computer that saved it
    std::vector<ManifestFile> files;
};

[[nodiscard]] QByteArray manifest_json(const Manifest& manifest);

/// The manifest, or why not ("not a history manifest", "no JSON: ... at offset 12").
struct ManifestRead {
    std::optional<Manifest> manifest;
    std::string refusal;
};
[[nodiscard]] ManifestRead read_manifest_json(const QByteArray& json);
/// The manifest at `path`, in a machine's folder of the history (the folder's folder is the history):
/// read as outside input (folder_file.h), at most MANIFEST_MAX_BYTES.
[[nodiscard]] ManifestRead read_manifest(const std::filesystem::path& path);

/// The SHA-256 of `bytes`, lower-case hex.
[[nodiscard]] std::string sha256_hex(const QByteArray& bytes);
