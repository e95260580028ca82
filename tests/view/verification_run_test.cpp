// A whole verification run on the simulated amplifier, loaded as the program loads the vendor's
// library: zero at no load, then captures at one load with the probe at 0° and turned to 180°. The
// captured figures must be what the simulated probe's model says, within its noise.
#include "amplifier_control.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "event_loop.h"
#include "probe_model.h"
#include "sim_library.h"
#include "temp_dir.h"
#include "test_settings.h"
#include "verification_dialog_probe.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sstream>

#ifndef SIM_LIBRARY_FILE
#error "SIM_LIBRARY_FILE must name the simulated amplifier library"
#endif

namespace {
constexpr double LOAD = 2000.0;
// Each gauge's noise has sigma 2; averaged over a second at 50 Hz, a mean's spread is about 0.3, and a
// bending component's (half a difference of two means, less the zero's) about the same. Six of them.
constexpr double TOLERANCE = 1.8;

class VerificationOnTheSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdU16String(work_.path().u16string())));
        sim_.reset();
        ASSERT_EQ(sim_.hold_load(0.0), 0);
        settings_.REFRESH_MS = 50;
        settings_.MULT_FRAMES = 20;
        std::ostringstream console;
        init_device(sim_.api(), settings_.COM_PORT, 50.0, console);
    }
    void TearDown() override {
        (void)sim_.api().GSV86release(settings_.COM_PORT);
        sim_.reset();
        QDir::setCurrent(previous_dir_);
    }

    // Lets the frames of a changed load or orientation reach the display, then averages.
    static void average(VerificationDialogProbe& d, QPushButton* button) {
        run_events_for(500);
        button->click();
        ASSERT_TRUE(d.averaging());
        ASSERT_TRUE(run_events_until([&] { return !d.averaging(); }, 15000));
        EXPECT_TRUE(d.message->styleSheet().isEmpty()) << d.message->text().toStdString();
    }

    SimLibrary sim_ = SimLibrary::load(SIM_LIBRARY_FILE);
    Settings settings_ = test_settings();

private:
    TempDir work_;
    QString previous_dir_;
};

void expect_near(const BendingResult& r, const probe_model::Bending& expected, const char* what) {
    EXPECT_NEAR(r.eps_bx, expected.x, TOLERANCE) << what;
    EXPECT_NEAR(r.eps_by, expected.y, TOLERANCE) << what;
}

TEST_F(VerificationOnTheSimulator, ZeroThenCapturesAt0And180FindTheLoadTheFrameAndTheProbe) {
    BendingView view(settings_, sim_.api());
    BendingViewProbe v(view);
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);
    d.capture_time->setValue(1.0);

    // Unzeroed, the display shows the bonding offsets as strain and bending.
    run_events_for(300);
    EXPECT_GT(std::abs(v._compute_sections(v._read_values()).first.eps_b_mag), 30.0);

    average(d, d.zero_button);
    ASSERT_TRUE(d.zero.has_value());
    EXPECT_GE(d.zero->frames, 30);
    EXPECT_NEAR(d.zero->offsets.at(1), probe_model::PLANE_A.offsets[0], TOLERANCE);
    EXPECT_NEAR(d.zero->offsets.at(8), probe_model::PLANE_B.offsets[3], TOLERANCE);
    // Zeroed at no load, the display shows no strain and hardly any bending.
    const auto [a_zeroed, b_zeroed] = v._compute_sections(v._read_values());
    EXPECT_NEAR(a_zeroed.eps_ax, 0.0, 3.0);
    EXPECT_LT(b_zeroed.eps_b_mag, 6.0);

    ASSERT_EQ(sim_.hold_load(LOAD), 0);
    d.load->setText("2000 µε");
    average(d, d.capture_button);
    ASSERT_EQ(sim_.set_orientation(180), 0);
    d.orientation->setCurrentIndex(2);
    average(d, d.capture_button);

    ASSERT_EQ(d.captures.size(), 2U);
    const Capture& at_0 = d.captures[0];
    const Capture& at_180 = d.captures[1];
    EXPECT_EQ(at_180.label.orientation_deg, 180);
    for (const Capture* capture : {&at_0, &at_180}) {
        EXPECT_NEAR(capture->a.result.eps_ax, LOAD, TOLERANCE);
        EXPECT_NEAR(capture->b.result.eps_ax, LOAD, TOLERANCE);
        EXPECT_GE(capture->frames, 30);
        for (const auto& [channel, average] : capture->channels)
            EXPECT_NEAR(average.std_dev, probe_model::GAUGE_NOISE_SIGMA, 1.0) << "channel " << channel;
    }
    expect_near(at_0.a.result, probe_model::plane_bending(probe_model::PLANE_A, LOAD, 0), "A at 0°");
    expect_near(at_180.a.result, probe_model::plane_bending(probe_model::PLANE_A, LOAD, 180), "A at 180°");
    expect_near(at_0.b.result, probe_model::plane_bending(probe_model::PLANE_B, LOAD, 0), "B at 0°");
    expect_near(at_180.b.result, probe_model::plane_bending(probe_model::PLANE_B, LOAD, 180), "B at 180°");

    // Half the difference is the frame's bending, half the sum the probe's own.
    for (const auto& [plane, r0, r180] : {std::tuple{probe_model::PLANE_A, at_0.a.result, at_180.a.result},
                                          std::tuple{probe_model::PLANE_B, at_0.b.result, at_180.b.result}}) {
        const probe_model::Bending frame = probe_model::frame_bending(plane, LOAD, 0);
        const probe_model::Bending probe = probe_model::probe_bending(plane, LOAD);
        EXPECT_NEAR((r0.eps_bx - r180.eps_bx) / 2, frame.x, TOLERANCE);
        EXPECT_NEAR((r0.eps_by - r180.eps_by) / 2, frame.y, TOLERANCE);
        EXPECT_NEAR((r0.eps_bx + r180.eps_bx) / 2, probe.x, TOLERANCE);
        EXPECT_NEAR((r0.eps_by + r180.eps_by) / 2, probe.y, TOLERANCE);
    }
    EXPECT_EQ(v.groupA->title(), "Plane A (zeroed)");
    EXPECT_TRUE(v.timer->isActive());
}
} // namespace
