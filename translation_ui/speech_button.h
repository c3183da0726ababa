#pragma once
// Drives the read-aloud service from one tool button: its glyph (speak or stop), whether it
// can be pressed and its texts follow the service. Each controller has its own request id, so
// only the one that started a speech shows "stop". GUI thread; a child of its button.

#include <QObject>

#include <functional>

class QAbstractButton;

namespace velqa {

class SpeechService;

class SpeechButton : public QObject {
    Q_OBJECT
  public:
    using Source = std::function<QString()>;
    SpeechButton(QAbstractButton* host, Source text_source, Source language_source);

    void refresh();
    // Ends this controller's speech, if it is the one speaking.
    void stop();
    quint64 request_id() const { return request_id_; }

  private:
    void on_clicked();
    SpeechService* ensure_service();
    void set_texts(bool enabled, const QString& icon, const QString& text);

    QAbstractButton* host_;
    Source text_source_;
    Source language_source_;
    quint64 request_id_;
    SpeechService* service_ = nullptr;
};

} // namespace velqa
