#pragma once
// The file dialog of Open run file: Qt's own (the same on every system and under Wine, a window of this
// program that keys reach), where a path typed whole into the name field is taken as it stands.
// Qt 6.4's dialog selects each folder a half-typed path names (through folders of one letter, the last
// such folder stays selected), and on Return took that folder as the choice: it went into it, emptied
// the field and opened nothing.

#include <QFileDialog>
#include <QString>

class RecordFileDialog : public QFileDialog {
    Q_OBJECT

public:
    RecordFileDialog(QWidget* parent, const QString& directory);

    /// The record chosen: the file the typed path names, else the dialog's own choice; empty when none.
    [[nodiscard]] const QString& chosen() const { return chosen_; }

    /// Return, or Open: a typed path that names an existing file is the choice; anything else goes to
    /// the dialog as before (a folder is entered, a missing file is named in a box).
    void accept() override;

private:
    QString chosen_;
};
