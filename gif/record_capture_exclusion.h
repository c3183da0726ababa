#pragma once
// Keeps the recording toolbar's windows (the toolbar, its panels, menus and dialogs) out of
// captures while they overlap the recorded region, as the settings ask: each window is looked at
// again when it shows, moves or resizes, and all of them when the region changes. GUI thread.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace velqa {

class RecordBarContext;

class RecordCaptureExclusion : public QObject {
    Q_OBJECT

  public:
    explicit RecordCaptureExclusion(RecordBarContext& context);

    void track(QWidget* window);
    // The region in the context changed: every tracked window looked at again.
    void update_all();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update(QWidget* window);

    RecordBarContext& context_;
    std::vector<QPointer<QWidget>> windows_;
};

} // namespace velqa
