#pragma once
// Counts the paint events that reach chosen widgets, to prove that a measurement really painted them
// (and how often). GUI thread.

#include <QObject>

#include <map>

class QWidget;

class PaintCounter final : public QObject {
public:
    /// Starts counting paints of `widget`, which must outlive the counter or be unwatched by then.
    void watch(QWidget* widget);

    [[nodiscard]] long paints(const QWidget* widget) const;
    [[nodiscard]] long total() const { return total_; }
    /// True once every watched widget has been painted at least once.
    [[nodiscard]] bool all_painted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, long> paints_;
    long total_ = 0;
};
