/*
 * Builds the About box entirely in code and fills it in two stages. The constructor registers the
 * shell strings, creates the controls, tags them with numeric ids and nests the layouts.
 * OnInitDialog then finds the notice label and the OK button by those ids and gives them their
 * text, icon and focus. An id changed on one side must therefore change on the other.
 */
#include "AboutDlg.h"

#include "ShellStrings.h"

#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"
#include "widgets/HyperLink.h"
#include "widgets/IconButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr int IDC_PICTURE = 6339;
constexpr int IDC_VERSION = 6261;
constexpr int IDC_PRODUCT = 1061;
constexpr int IDC_LEGAL = 1058;
constexpr int IDC_SITE = 6233;
constexpr int IDC_CONTACT = 1063;
constexpr int IDC_SUPPORT = 1064;
constexpr int IDC_MORE = 1059;
constexpr int IDC_LINE = 1060;
constexpr int IDC_NOTICE = 1037;
constexpr int IDI_OK = 6007;

// Serves both as the label's fixed size and as the box the picture is scaled into.
constexpr QSize kPictureSize(178, 299);

// Returns a label without a parent; the layout it is added to hands it to the dialog. The scale
// counts only when heading is true.
QLabel* text(const QString& caption, int id, bool heading = false, qreal scale = 1.0)
{
    auto* label = new QLabel(caption);
    fw::Dialog::setControlId(label, id);
    label->setWordWrap(true);
    if (heading) {
        QFont f = label->font();
        f.setBold(true);
        // A 10 point font with scale 1.25 becomes 12.5 points; at 1.0 the heading only turns bold.
        if (scale != 1.0)
            f.setPointSizeF(f.pointSizeF() * scale);
        label->setFont(f);
    }
    return label;
}

kit::HyperLink* link(const QString& caption, const QString& url, int id)
{
    auto* l = new kit::HyperLink(caption);
    l->SetURL(url);
    fw::Dialog::setControlId(l, id);
    return l;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    RegisterShellStrings();
    setWindowTitle(QStringLiteral("Sobre Quoral Windows"));

    auto* picture = new QLabel;
    setControlId(picture, IDC_PICTURE);
    picture->setFixedSize(kPictureSize);
    picture->setFrameShape(QFrame::NoFrame);
    const QPixmap pixmap(PicturePath());
    // A missing or unreadable file gives a null pixmap, and the label then stays blank at its
    // fixed size, so the layout does not shift. The aspect ratio is kept: a 356 x 400 picture is
    // halved to 178 x 200.
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    m_wndSite = link(QStringLiteral("www.quoral.com.br"), QStringLiteral("https://www.quoral.com.br"), IDC_SITE);
    m_wndContact = link(QStringLiteral("contato@quoral.com.br"), QStringLiteral("mailto:contato@quoral.com.br"),
                        IDC_CONTACT);
    m_wndSupport = link(QStringLiteral("Fórum de usuários e suporte técnico"),
                        QStringLiteral("mailto:suporte@quoral.com.br"), IDC_SUPPORT);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(text(QStringLiteral("Quoral Windows versão 4.40"), IDC_VERSION, true, 1.25));
    right->addWidget(text(QStringLiteral("Banco de Dados do Mercado Imobiliário"), IDC_PRODUCT));
    right->addSpacing(10);
    right->addWidget(text(QStringLiteral("Copyright © 2026 Quoral Sistemas de Avaliação Ltda. "
                                         "Todos os direitos reservados."),
                          IDC_LEGAL, true));
    right->addSpacing(10);
    right->addWidget(m_wndSite);
    right->addWidget(m_wndContact);
    right->addWidget(m_wndSupport);
    // Takes up the spare height, which pushes the last heading to the bottom of the column.
    right->addStretch(1);
    right->addWidget(text(QStringLiteral("Informações complementares"), IDC_MORE, true));

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(right, 1);

    auto* line = new QFrame;
    setControlId(line, IDC_LINE);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // Created empty at nine tenths of the normal font size; OnInitDialog supplies the text.
    auto* notice = text(QString(), IDC_NOTICE);
    QFont small = notice->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    notice->setFont(small);

    auto* ok = new kit::IconButton(QStringLiteral("OK"));
    setControlId(ok, fw::IDOK);
    ok->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(notice, 1);
    bottom->addWidget(ok, 0, Qt::AlignBottom);

    // Installing this layout on the dialog and adding the others to it makes the dialog the
    // parent, and so the owner, of the widgets created above.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
    setMinimumWidth(480);
}

QString CAboutDlg::PicturePath()
{
    return fw::ProgramPath(QStringLiteral("Pictures/about.png"));
}

bool CAboutDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_strNotice = fw::LoadString(IDS_NOTICE);
    // The label must already carry this id, because the result is used without a test.
    item<QLabel>(IDC_NOTICE)->setText(m_strNotice);
    if (auto* ok = item<kit::IconButton>(fw::IDOK))
        ok->SetIcon(IDI_OK, true);
    // The OK button has the focus, so Enter and Escape both close the box.
    if (QWidget* ok = GetDlgItem(fw::IDOK))
        ok->setFocus();
    return true;
}
