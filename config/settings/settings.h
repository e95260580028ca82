#pragma once
// The settings struct: depends on the strain analysis types only; no yaml-cpp, no Qt, no device code.

#include "acceptance_criterion.h"
#include "adjustment_fixture.h"
#include "alignment_class.h"

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// A key of the section map. Sections and gauges are looked up by text ("A", "e0"); the file may
/// also use other scalars as keys (1, on, ~, 1.5). Those are kept apart from every text, so that the
/// integer 1 and the text "1" are two keys and looking up "A" never finds a boolean or a number.
class MapKey {
public:
    /// A text key. Implicit, so that a section or gauge is looked up by its text: `at("A")`.
    MapKey(std::string text) : spelling_(std::move(text)) {}
    MapKey(const char* text) : spelling_(text) {}

    /// A key that is no text, by the form an operator reads (1, true, null, 1.5). Keys that are
    /// different in the file but read alike (two NaN keys) are told apart by `occurrence`.
    [[nodiscard]] static MapKey other(std::string spelling, std::size_t occurrence = 0) {
        MapKey key(std::move(spelling));
        key.is_text_ = false;
        key.occurrence_ = occurrence;
        return key;
    }

    [[nodiscard]] bool is_text() const { return is_text_; }
    /// The text of a text key; the operator's form of any other key.
    [[nodiscard]] const std::string& spelling() const { return spelling_; }

    auto operator<=>(const MapKey&) const = default;

private:
    bool is_text_ = true;
    std::string spelling_;
    std::size_t occurrence_ = 0;
};

/// Gauge key ("e0", "e90", "e180", "e270", or further keys) to amplifier channel number.
using GaugeChannels = std::map<MapKey, int>;
/// Section key ("A", "B", or further sections) to its gauges.
using SectionMap = std::map<MapKey, GaugeChannels>;

/// Where the alignment history is kept and when a frame is due: the optional group `history:`.
struct HistorySettings {
    /// The history folder; empty for "alignment_history" in the user's documents folder.
    std::string folder;
    int interval_days = 365; ///< a frame is due this many days after its last PASS
    int due_soon_days = 30;  ///< shown as due soon this many days before
};

/// The typed settings of one run, built once at start-up and read-only afterwards.
struct Settings {
    int COM_PORT = 0;              ///< COM port number of the amplifier (3 is COM3)
    double SAMPLE_FREQUENCY = 0.0; ///< requested amplifier data rate, Hz
    std::string DLL_NAME;          ///< bare file name of the amplifier library in the resource directory
    SectionMap SECTION_MAP;        ///< which channel carries which gauge of which section
    std::vector<int> CHANNELS;     ///< distinct channel numbers of every section and key, ascending
    bool AUTO_SCALE = true;        ///< start value of automatic circle scaling
    double R_FIXED = 0.0;          ///< start value of the fixed circle radius, strain units
    int REFRESH_MS = 0;            ///< start value of the refresh period, ms
    int MULT_FRAMES = 0;           ///< frames asked for per read
    std::vector<AlignmentClass> ALIGNMENT_CLASSES_AXIAL_SMALL; ///< limits are bending magnitudes, file order
    std::vector<AlignmentClass> ALIGNMENT_CLASSES_AXIAL_BIG;   ///< limits are percent bending, file order
    OutOfClassEntry ALIGNMENT_OUT_OF_CLASS;                    ///< result when no class fits

    /// The fixture of the optional `adjustment:` group; empty without it (no model-based advice).
    std::optional<AdjustmentFixture> ADJUSTMENT;
    /// Criteria the machine bending is accepted against, file order; the shipped ones by default.
    std::vector<AcceptanceCriterion> ACCEPTANCE_CRITERIA = shipped_acceptance_criteria();
    DecisionRule DECISION_RULE = DecisionRule::simple_acceptance; ///< how a figure meets a criterion
    /// The unit of the amplifier's strains, as reports name it in their column headings.
    std::string STRAIN_UNIT = "\u00B5\u03B5";
    HistorySettings HISTORY; ///< the optional `history:` group, its defaults without it
};
