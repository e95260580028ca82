/*
 * Builds the window under test and checks which font the system really supplies.
 */
#include "view_fixture.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>

bool fixed_pitch_font_here() {
    QFont probe;
    probe.setFamilies(
        {QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    probe.setStyleHint(QFont::TypeWriter);
    probe.setPointSizeF(10.0);
    // QFontInfo describes the font actually matched; QFont would only repeat the request.
    return QFontInfo(probe).fixedPitch();
}

BendingViewProbe ViewTest::make_view(const Settings& settings, bool keep_timer) {
    // A second call destroys the earlier window.
    view = std::make_unique<BendingView>(settings, scripted_api());
    BendingViewProbe probe(*view);
    if (!keep_timer)
        probe.timer->stop();
    return probe;
}
