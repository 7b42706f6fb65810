// The kit gallery: every component of the widget kit and the chart component once, one page
// each, so a reader can see and try the whole kit.
//   kitgallery [--look <id>] [--shots <folder>]   (--look 6382..6390 applies a look; --shots writes
//   one PNG per page and ends)
#include "Demos.h"

#include "framework/Application.h"
#include "widgets/Look.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    fw::Application app(QStringLiteral("Quoral"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Write one picture per page into the folder."),
                             QStringLiteral("folder"));
    parser.addOption(shots);
    QCommandLineOption look(QStringLiteral("look"), QStringLiteral("The look to apply (6382 to 6390)."),
                            QStringLiteral("id"));
    parser.addOption(look);
    parser.process(qapp);
    if (parser.isSet(look))
        kit::applyLook(parser.value(look).toInt());

    auto& pages = kitgallery::demos();
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.title < b.title; });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quoral - galeria de componentes"));
    auto* splitter = new QSplitter(&window);
    auto* list = new QListWidget(splitter);
    auto* stack = new QStackedWidget(splitter);
    for (const auto& page : pages) {
        list->addItem(page.title);
        stack->addWidget(page.make());
    }
    list->setMaximumWidth(280);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 1106});
    QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    window.setCentralWidget(splitter);
    window.resize(1366, 768);
    list->setCurrentRow(0);

    if (parser.isSet(shots)) {
        const QDir folder(parser.value(shots));
        QDir().mkpath(folder.path());
        window.show();
        for (int i = 0; i < stack->count(); ++i) {
            list->setCurrentRow(i);
            QApplication::processEvents();
            window.grab().save(folder.filePath(QStringLiteral("gallery-%1.png").arg(pages[size_t(i)].title)));
        }
        return 0;
    }
    window.show();
    return QApplication::exec();
}
