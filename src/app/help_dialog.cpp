/*
 * Shows the user guide as a list of chapters beside a text view and keeps its pictures within the
 * width of the text. Selecting a row is what loads a chapter, at the start as well as later, so
 * the row number, the index in chapters() and the result of chapterOfLevel() must all mean the
 * same chapter. Text comes from the program's resources and pictures from folders on disk.
 * Pictures are fitted again after each load and each resize of the dialog.
 */
#include "app/help_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace korvel {

const QList<HelpDialog::Chapter>& HelpDialog::chapters() {
    static const QList<Chapter> list{
        {u"Начало работы"_qs, u":/user-guide/start.md"_qs},
        {u"Организация-исполнитель (уровень 0)"_qs, u":/user-guide/executor.md"_qs},
        {u"Распределитель (уровень 5)"_qs, u":/user-guide/distributor.md"_qs},
        {u"Проверяющий (уровень 8)"_qs, u":/user-guide/reviewer.md"_qs},
        {u"Полный доступ (уровень 10)"_qs, u":/user-guide/admin.md"_qs},
    };
    return list;
}

// The results are indexes into chapters(), so reordering or inserting chapters there means
// changing them here. Level 5 gives 2, the distributor's chapter; a level without a case, such as
// 7, gives 0, the general introduction.
int HelpDialog::chapterOfLevel(int level) {
    switch (level) {
        case 0:
            return 1;
        case 5:
            return 2;
        case 8:
            return 3;
        case 10:
            return 4;
        default:
            return 0;
    }
}

HelpDialog::HelpDialog(int level, QWidget* parent) : QDialog(parent) {
    setObjectName(u"fHelp"_qs);
    setWindowTitle(u"Справка"_qs);
    lbHelpChapters = new QListWidget(this);
    lbHelpChapters->setObjectName(u"lbHelpChapters"_qs);
    for (const Chapter& c : chapters())
        lbHelpChapters->addItem(c.title);
    // The chapters' titles whole at any scale: a narrow list wraps them.
    lbHelpChapters->setWordWrap(true);
    lbHelpChapters->setTextElideMode(Qt::ElideNone);
    lbHelpChapters->setResizeMode(QListView::Adjust);
    lbHelpChapters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mHelp = new QTextBrowser(this);
    mHelp->setObjectName(u"mHelp"_qs);
    mHelp->setOpenExternalLinks(true);
    mHelp->setSearchPaths(guideFolders());
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(lbHelpChapters);
    split->addWidget(mHelp);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(split, 1);
    column->addWidget(buttons);
    // Connected before the row is set below, because that first selection is what loads the
    // opening chapter.
    connect(lbHelpChapters, &QListWidget::currentRowChanged, this,
            [this](int row) { showChapter(row); });
    lbHelpChapters->setCurrentRow(chapterOfLevel(level));
    // A fraction of the window it opens over, never more than the screen.
    if (parent)
        resize((parent->window()->size() * 3) / 4);
    else
        resize(900, 600);
}

void HelpDialog::showChapter(int chapter) {
    // The list reports row -1 when nothing is current; the text shown then stays.
    if (chapter < 0 || chapter >= chapters().size())
        return;
    QFile f(chapters()[chapter].resource);
    if (!f.open(QIODevice::ReadOnly)) {
        mHelp->setPlainText(u"Раздел справки не найден: "_qs + chapters()[chapter].title);
        return;
    }
    mHelp->setMarkdown(QString::fromUtf8(f.readAll()));
    fitImages();
}

QStringList HelpDialog::guideFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    // filePath() joins a relative path to the program's folder and returns an absolute one
    // unchanged, so the build may define the installed location either way. cleanPath() then
    // resolves any ".." in it. The order counts: fitImages() takes a picture from the first folder
    // where it is readable.
    return {program.filePath(u"user-guide"_qs),
            QDir::cleanPath(program.filePath(QStringLiteral(KORVEL_INSTALLED_GUIDE)))};
}

void HelpDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitImages();
}

void HelpDialog::fitImages() {
    QTextDocument* doc = mHelp->document();
    // Width left for a picture: a viewport of 700 with a document margin of 4 gives 700 - 8 - 8 =
    // 684. Before the view has a usable size this can be zero or less, and nothing is fitted.
    const int room = mHelp->viewport()->width() - 2 * int(doc->documentMargin()) - 8;
    if (room <= 0)
        return;
    struct Image {
        int from, length;
        QTextImageFormat format;
    };
    // Positions are collected first and formats changed afterwards, since changing a format
    // rebuilds the fragments the iterators walk over. The positions stay valid because a new
    // format doesn't alter the text's length.
    QList<Image> images;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat())
                images.append({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    for (Image& image : images) {
        // The size is taken from the file, not from the format, which holds the result of an
        // earlier fit. That lets a picture grow back when the dialog is widened.
        QSize natural;
        for (const QString& folder : mHelp->searchPaths())
            if (QImageReader reader(QDir(folder).filePath(image.format.name())); reader.canRead()) {
                natural = reader.size();
                break;
            }
        if (!natural.isValid())
            continue;  // a guide without its pictures reads as text alone
        // Pictures are shrunk but never enlarged beyond their own size. With room for 684, one of
        // 1368 by 900 becomes 684 by 450, and one 300 wide stays at 300.
        const int width = std::min(natural.width(), room);
        // Leaves a picture that already fits alone, so a resize that changes nothing for it
        // doesn't edit the document and cause a new layout.
        if (qRound(image.format.width()) == width)
            continue;
        image.format.setWidth(width);
        image.format.setHeight(double(width) * natural.height() / natural.width());
        QTextCursor c(doc);
        c.setPosition(image.from);
        c.setPosition(image.from + image.length, QTextCursor::KeepAnchor);
        c.setCharFormat(image.format);
    }
}

}  // namespace korvel
