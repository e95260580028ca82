#include "program.h"

#include "amplifier_control.h"
#include "base_dirs.h"
#include "bending_view.h"
#include "config_loader.h"
#include "interrupt_request.h"
#include "path_text.h"
#include "plot_defaults.h"
#include "settings_from_config.h"
#include "settings_paths.h"
#include "shutdown.h"
#include "start_up_failure.h"
#include "vendor_library.h"

#include <QApplication>
#include <QTimer>

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {
constexpr int HEARTBEAT_MS = 200;
constexpr int WINDOW_WIDTH = 960;
constexpr int WINDOW_HEIGHT = 520;

namespace fs = std::filesystem;

} // namespace

int run_program(int argc, char** argv, const std::function<void(BendingView&)>& on_window_shown) {
    plot::Defaults plot_look;
    plot_look.background = Qt::white;
    plot_look.foreground = Qt::black;
    plot::set_defaults(plot_look);

    const BaseDirs dirs = get_base_dirs(argc > 0 ? argv[0] : nullptr);
    const ConfigValue document = load_config_or_exit(dirs, report_start_up_failure);
    try {
        Settings settings = settings_from_config(document);
        const std::optional<fs::path> config_file = config_file_path(dirs);
        if (config_file)
            anchor_to_config_folder(settings, *config_file);
        const auto library =
            VendorLibrary::load(dirs.resource_dir, settings.DLL_NAME,
                                dirs.resource_dir / program_file_name(argc > 0 ? argv[0] : nullptr));
        const Gsv86Api& api = library->api();
        // The amplifier runs before any GUI object exists.
        const double data_rate_hz = init_device(api, settings.COM_PORT, settings.SAMPLE_FREQUENCY, std::cout);
        // From here on an interrupt must not end the program with the amplifier transmitting.
        defer_interrupts();

        QApplication app(argc, argv);
        install_interrupt_handler();
        if (interrupt_requested()) {
            // Interrupted during start-up: no window; the amplifier is stopped and released, and the
            // program ends as such an interrupt always ended it.
            cleanup(api, settings.COM_PORT, std::cout);
            report_cleanup_finished();
            return end_as_interrupted();
        }
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, &app, [] {
            if (interrupt_requested())
                QCoreApplication::quit();
        });
        heartbeat.start(HEARTBEAT_MS);
        // Once only, whoever asks for it: the end of the event loop, or Windows' end of the session,
        // where Qt announces the quit itself before the system ends the process.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                         [&api, com = settings.COM_PORT, done = false]() mutable {
                             if (done)
                                 return;
                             done = true;
                             cleanup(api, com, std::cout);
                             report_cleanup_finished();
                         });

        BendingView view(settings, api);
        view.describe_run({ALIGNMENT_VERSION, path_text(config_file.value_or(fs::path())), settings.COM_PORT,
                           data_rate_hz});
        view.resize(WINDOW_WIDTH, WINDOW_HEIGHT);
        view.show();
        if (on_window_shown)
            on_window_shown(view);
        return app.exec();
    } catch (const std::exception& e) {
        report_start_up_failure(std::string(e.what()) + '\n');
        return 1;
    }
}
