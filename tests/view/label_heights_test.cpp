// The text boxes' heights, remembered per shape of their text, must be the heights that laying each
// text out gives: a box grows for a text that wraps onto more lines, shrinks back for one that doesn't,
// and after a change of its width no height remembered for the old width may be used.
#include "event_loop.h"
#include "info_label.h"
#include "on_screen.h"
#include "scaling_screens.h"
#include "view_fixture.h"

#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A long class name, at small and at large axial strain, wraps into a taller text box.
Settings long_name_settings() {
    Settings s = test_settings();
    for (auto* classes : {&s.ALIGNMENT_CLASSES_AXIAL_SMALL, &s.ALIGNMENT_CLASSES_AXIAL_BIG})
        (*classes)[1].name = "Class 10 according to the laboratory's extended alignment scheme";
    return s;
}

// The height that laying out the box's text anew gives, at its width, in its style, never below the
// height the box was built with for its five lines.
int laid_out_height(const QLabel& box) {
    QLabel fresh;
    fresh.setStyleSheet(box.styleSheet());
    fresh.setFont(box.font());
    fresh.setAlignment(box.alignment());
    fresh.setWordWrap(true);
    fresh.setText(box.text());
    fresh.ensurePolished();
    return std::max(fresh.heightForWidth(box.width()), box.property(USUAL_HEIGHT_PROPERTY).toInt());
}

const std::vector<double> CLASS_3{101, 102, 99, 98, 201, 202, 199, 198};
const std::vector<double> CLASS_3_OTHER_FIGURES{103, 104, 97, 96, 205, 206, 195, 194};
const std::vector<double> LONG_NAME{150, 100, 50, 100, 100, 100, 100, 100};
const std::vector<double> LONG_NAME_LARGER{2100, 2000, 1900, 2000, 100, 100, 100, 100};

using LabelHeightsTest = ViewTest;

TEST_F(LabelHeightsTest, EveryTextGetsTheHeightItsLayoutNeeds) {
    BendingViewProbe v = make_view(long_name_settings());
    v.view.resize(960, 520);
    show_on_usual_screen(v.view);
    run_pending_events();
    const int usual = v.infoA->height();
    struct Step {
        std::string what;
        std::vector<double> frame;
        bool taller;         // whether plane A's text needs more than the usual five lines
        int narrower_by = 0; // px taken from both boxes' width before the tick
    };
    const std::vector<Step> steps{
        {"five lines", CLASS_3, false},
        {"the long name wraps", LONG_NAME, true},
        {"five lines again", CLASS_3_OTHER_FIGURES, false},
        {"the long name again, its height remembered", LONG_NAME, true},
        {"other figures of another shape", LONG_NAME_LARGER, true},
        {"five lines once more", CLASS_3, false},
        // The long name wraps onto more lines in a narrower box than the height remembered says.
        {"narrower boxes, the long name", LONG_NAME, true, 70},
        {"five lines in the narrower boxes", CLASS_3_OTHER_FIGURES, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.narrower_by > 0) {
            for (QLabel* box : {v.infoA, v.infoB})
                box->setFixedWidth(box->width() - step.narrower_by);
        }
        script().reads.push_back(frame_read(step.frame));
        v.update_view();
        run_pending_events();
        for (QLabel* box : {v.infoA, v.infoB}) {
            SCOPED_TRACE(box == v.infoA ? "plane A" : "plane B");
            EXPECT_EQ(box->height(), laid_out_height(*box)) << box->text().toStdString();
        }
        // Five lines fit the usual height in a fixed-pitch font; a proportional stand-in may wrap them.
        if (fixed_pitch_font_here()) {
            EXPECT_EQ(v.infoA->height() > usual, step.taller) << v.infoA->text().toStdString();
        }
    }
}

} // namespace
