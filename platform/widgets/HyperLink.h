#pragma once
// A link in a dialog (the About box's web page and mail addresses): underlined text in the
// look's link colour; a click, Enter or Space opens its address with the desktop's program.
//
//   auto* site = new kit::HyperLink(QStringLiteral("www.quoral.com.br"));
//   site->SetURL(QStringLiteral("https://www.quoral.com.br"));
//   mail->SetURL(QStringLiteral("mailto:suporte@quoral.com.br"));

#include <QWidget>

namespace kit {

class HyperLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit HyperLink(QWidget* parent = nullptr);
    explicit HyperLink(const QString& text, QWidget* parent = nullptr);

    void SetURL(const QString& url);
    const QString& GetURL() const { return m_url; }
    void setText(const QString& text);
    // The caption; the address when no caption was given.
    QString text() const;
    bool IsVisited() const { return m_visited; }
    void SetVisited(bool visited);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Before the address opens; the address opens even when nothing listens.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void activate();
    QRect textRect() const;

    QString m_text;
    QString m_url;
    bool m_visited = false;
};

} // namespace kit
