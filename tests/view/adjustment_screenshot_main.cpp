// An adjustment on the simulated amplifier in the real window and dialogs, in real time, for the
// documentation's picture of the adjustment dialog: a zero at no load, captures at 0° and 180° at
// 1600 µε for the probe's own bending, then the baseline, two trial moves of the simulated fixture
// and the learned advice; the picture is taken there. Then the advice is carried out and captured
// after, and the bending as found and as left printed.
// Usage: adjustment_screenshot <output.png>
#include "adjustment_dialog.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "docs_sim_run.h"
#include "docs_tool.h"
#include "load_train.h"
#include "sim_library.h"
#include "test_settings.h"
#include "verification_dialog_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace {
constexpr int PORT = 3;

template <typename W>
W* part(QWidget* dialog, const char* name) {
    W* widget = dialog->findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr)
        throw std::runtime_error(std::string("no part ") + name);
    return widget;
}

void report(const char* when, const RunSession& session) {
    const std::optional<MachineBendingView> b = session.adjustment().latest_capture();
    if (b)
        std::cout << when << ":\n" << figures_text(*b).toStdString() << "\n";
}
} // namespace

int main(int argc, char** argv) {
    const std::optional<QString> start = docs_tool_start(argc, argv, "adjustment_screenshot <output.png>");
    if (!start)
        return 2;
    const QString output = *start;
    QApplication app(argc, argv);
    const QTemporaryDir scratch;
    try {
        enter_scratch_directory(scratch);
        SimLibrary sim = SimLibrary::load(SIM_LIBRARY_FILE);
        start_simulator(sim, PORT);
        const Gsv86Api& api = sim.api();
        Settings settings = docs_run_settings(PORT);
        AdjustmentFixture fixture;
        fixture.free_length_mm = load_train::FREE_LENGTH_MM;
        fixture.plane_a_height_mm = load_train::PLANE_HEIGHTS_MM[0];
        fixture.plane_b_height_mm = load_train::PLANE_HEIGHTS_MM[1];
        fixture.gauge_radius_mm = load_train::GAUGE_RADIUS_MM;
        fixture.pivot_height_mm = load_train::PIVOT_HEIGHT_MM;
        settings.ADJUSTMENT = fixture;

        BendingView view(settings, api);
        BendingViewProbe v(view);
        view.resize(960, 520);
        view.show();

        // The verification run: zero, then 0° and 180° at 1600 µε.
        v._open_verification_dialog();
        VerificationDialogProbe d(*v.verification);
        const RunSession& session = *v.run_session_;
        d.capture_time->setValue(1.0);
        d.zero_button->click();
        wait_until_idle(session);
        sim.hold_load(1600.0);
        run_events_for(500);
        d.load->setText("1600 µε");
        for (const int orientation : {0, 180}) {
            sim.set_orientation(orientation);
            run_events_for(300);
            d.orientation->setCurrentIndex(orientation / 90);
            d.capture_button->click();
            wait_until_idle(session);
        }
        sim.set_orientation(0);
        v.verification->hide();

        // The adjustment: baseline, two trial moves, the learned advice.
        v._open_adjustment_dialog();
        AdjustmentDialog* a = v.adjustment;
        a->move(view.x() + 40, view.y() + 40);
        part<QDoubleSpinBox>(a, "capture_time")->setValue(1.0);
        run_events_for(500);
        part<QPushButton>(a, "baseline")->click();
        wait_until_idle(session);
        report("As found", session);
        const struct {
            int index;
            int sim_adjuster;
            const char* amount;
            const char* toward;
        } trials[] = {{0, MEGSV86SIM_CONCENTRICITY, "0.1", "0"}, {1, MEGSV86SIM_ANGULARITY, "0.05", "90"}};
        for (const auto& t : trials) {
            sim.adjust(t.sim_adjuster, std::stod(t.amount), std::stod(t.toward));
            run_events_for(300);
            part<QComboBox>(a, "adjuster")->setCurrentIndex(t.index);
            part<QLineEdit>(a, "amount")->setText(t.amount);
            part<QLineEdit>(a, "toward")->setText(t.toward);
            part<QPushButton>(a, "trial")->click();
            part<QPushButton>(a, "after_move")->click();
            wait_until_idle(session);
        }
        report("After the trial moves", session);
        run_events_for(1000);
        const bool saved = a->grab().save(output);
        std::cout << "advice: " << session.adjustment().advice().text << "\n";

        // The correction as advised, and the capture after it.
        const Advice advice = session.adjustment().advice().advice.value();
        const AdjusterUnits& units = session.adjustment().units();
        const PolarForm c = polar_form(move_as_shown(units.concentricity, advice.moves.concentricity));
        const PolarForm g = polar_form(move_as_shown(units.angularity, advice.moves.angularity));
        sim.adjust(MEGSV86SIM_CONCENTRICITY, c.magnitude, c.toward_deg);
        sim.adjust(MEGSV86SIM_ANGULARITY, g.magnitude, g.toward_deg);
        run_events_for(300);
        part<QPushButton>(a, "after_move")->click();
        wait_until_idle(session);
        report("As left", session);
        std::cout << "dialog " << a->width() << " x " << a->height()
                  << (saved ? ", saved\n" : ", NOT saved\n");
        return saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
