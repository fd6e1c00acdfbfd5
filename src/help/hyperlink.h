#pragma once

#include <QString>
#include <QWidget>

namespace vextor {

class Launcher;

// A line of link text that opens `url` when pressed, the way PressFilter says: a click,
// Space or Enter while it has the focus, or the Press action of assistive technology,
// which sees a link. The page is opened through the launcher given at construction, which
// must outlive the link. The text is plain text.
class HyperLink : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString url READ url WRITE setUrl)

public:
    explicit HyperLink(Launcher &launcher, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Opens the url; emits openFailed when the desktop could not open it.
    void activate();

Q_SIGNALS:
    void openFailed(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int Margin = 2;  // room for the focus rectangle

    Launcher &m_launcher;
    QString m_text;
    QString m_url;
};

} // namespace vextor
