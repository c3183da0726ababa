#pragma once
// The round badge beside the global-hotkey editor: whether the binding is usable ("ok"), not
// set ("idle") or rejected ("error"); nothing for the empty state. GUI thread only.

#include <QString>
#include <QWidget>

namespace velqa {

class StatusIcon : public QWidget {
    Q_OBJECT
  public:
    explicit StatusIcon(QWidget* parent = nullptr);
    ~StatusIcon() override;

    // Throws std::invalid_argument (the state text) for a state other than "", "ok", "idle",
    // "error"; the badge is then left as it was.
    void set_state(const QString& state, const QString& tool_tip);
    QString state() const { return state_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString state_;
};

} // namespace velqa
