#pragma once
// The top-level window the capture editor lies in: frameless, above everything and outside the
// window manager's control. The program builds one at start-up and keeps it hidden between
// sessions. Each session's editor is a new child laid over all of it, so nothing of one session
// reaches the next, while the native window and its backing store, whose creation and first
// touch were most of the time between the grab and the editor's first frame, are made once.
// An editor handed no kept window makes one of its own. GUI thread.

#include <QPointer>
#include <QWidget>

namespace velqa {

class EditorSurface : public QWidget {
    Q_OBJECT

  public:
    EditorSurface();
    // The editors still in it go first, while they can still reach the surface.
    ~EditorSurface() override;

    // Makes the native window and a backing store of geometry's size with every page touched,
    // so that the first session finds them as a later one does. Nothing shows.
    void prepare(const QRect& geometry);
    // The session's editor, a child of the window: the window is moved over geometry and content
    // laid over all of it. The window shows and hides with the editor it holds last
    // (show_with), not with one of an earlier session that is still being deleted.
    void attach(QWidget* content, const QRect& geometry);
    void show_with(const QWidget* content, bool visible);
    QWidget* content() const { return content_; }

  protected:
    // A close of the window is the editor's to answer; the window itself stays for the next one.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointer<QWidget> content_;
};

} // namespace velqa
