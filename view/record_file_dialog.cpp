#include "record_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

RecordFileDialog::RecordFileDialog(QWidget* parent, const QString& directory)
    : QFileDialog(parent, QStringLiteral("Open run file"), directory,
                  QStringLiteral("Run records (alignment_run_*.csv)")) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The path can be typed at once, and Return opens it.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QTimer::singleShot(0, name, qOverload<>(&QWidget::setFocus));
}

void RecordFileDialog::accept() {
    if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString typed = name->text();
        // A relative name is in the folder shown; an absolute one stands for itself.
        const QFileInfo file(typed.isEmpty() ? QString() : directory().filePath(typed));
        if (file.isFile()) {
            chosen_ = file.absoluteFilePath();
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
        chosen_ = selectedFiles().front();
}
