#pragma once
// A machine's name as the history keeps it: one machine for names that differ only in case or in
// white space at either end, and a folder name for it that no text typed into the Machine field can
// turn into a path of another place.

#include <string>
#include <string_view>

/// The name as shown: without white space at either end.
[[nodiscard]] std::string machine_shown(std::string_view name);

/// What tells machines apart: the shown name, case folded. "Frame 7" and "frame 7 " are one machine.
[[nodiscard]] std::string machine_key(std::string_view name);

/// The machine's folder in the history: the key's letters, digits, '-' and '_' (others, and
/// spaces, as '_'; at most 40 of them), then '-' and the first 10 hex digits of the key's SHA-256, so
/// that two machines never share a folder and "..", "CON" or a slash stay plain text.
[[nodiscard]] std::string machine_folder(std::string_view name);

/// Whether `folder` is named as machine_folder names a machine's folder: at most 40 letters, digits,
/// '-' and '_', then '-' and 10 lower-case hex digits.
[[nodiscard]] bool is_machine_folder_name(std::string_view folder);
