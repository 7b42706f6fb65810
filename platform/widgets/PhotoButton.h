#pragma once
// A button that shows a photo: white inside a one-pixel grey frame, the photo shrunk to fit and
// centred (never enlarged). The photo is decoded in the background at the size the button
// shows, again when the button grows, so it stays sharp; clicking it (or Space with the focus)
// is an ordinary button click.
//
//   auto* foto1 = new kit::PhotoButton(page);
//   foto1->SetPhotoPath(folder.filePath(name));   // a missing or unreadable file shows white
//   connect(foto1, &QAbstractButton::clicked, page, &Page::OnEscolherFoto1);

#include <QAbstractButton>
#include <QImage>

namespace kit {

class ThumbnailLoader;

class PhotoButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PhotoButton(QWidget* parent = nullptr);
    ~PhotoButton() override;

    // Decodes the photo in the background; an empty path shows the white face.
    void SetPhotoPath(const QString& path);
    const QString& GetPhotoPath() const { return m_path; }
    // Shows a prepared picture instead of a file (fitted and centred as a photo is).
    void SetImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // Whether a decode is still under way.
    bool IsLoading() const { return m_loading; }

    QSize sizeHint() const override;

signals:
    // The photo of the path arrived (a null image when the file could not be read).
    void photoLoaded(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect photoArea() const;
    void requestDecode();

    QString m_path;
    QImage m_image;
    QSize m_decodedFor; // the area the image was decoded for
    bool m_loading = false;
    ThumbnailLoader* m_loader;
    int m_request = 0;
};

} // namespace kit
