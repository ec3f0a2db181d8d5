/*
 * Shows browser lessons in a web view that is created on first use. Navigate turns a path into a
 * lesson URL through TLessonWeb, or hands a .doc file to a document converter and loads the PDF it
 * produces. Failures and waits appear as a centred HTML notice in the same view. View() creates
 * the view and fills the control with it, so Navigate, ShowNotice and the first WarmUp all create
 * it if it is missing.
 */
#include "BrowserControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStackedLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "DocumentConverter.h"
#include "LessonWeb.h"

namespace kel {

namespace {

// The converted documents live in the work folder, which the lesson scheme serves and the player
// empties at start and at exit.
const char kDocumentFolder[] = ".documents/";
const char kOfficePackage[] = "libreoffice-writer";

}  // namespace

TWebBrowserControl::TWebBrowserControl(TLessonWeb& web, const QString& profileFolder,
                                       QWidget* parent)
    : TBrowserControl(parent), FWeb(web), FConverter(new TDocumentConverter(profileFolder, this)) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void TWebBrowserControl::Navigate(const QString& url) {
    // Cancelled first, so that a conversion still running for an earlier document cannot later
    // load its PDF over this lesson.
    FConverter->Cancel();
    // The suffix is compared without regard to case, so "a.DOC" is converted, while "a.docx" has
    // the suffix "docx" and goes to the web view.
    if (QFileInfo(url).suffix().compare("doc", Qt::CaseInsensitive) == 0) {
        ShowDocument(url);
        return;
    }
    const QUrl lesson = FWeb.LessonUrl(url);
    // An empty URL means the lesson web resolved no file; the notice names only the file, not its
    // folder.
    if (lesson.isEmpty())
        ShowNotice(QCoreApplication::translate("TWebBrowserControl", "找不到课件文件 %1。")
                       .arg(QFileInfo(url).fileName()));
    else
        View().setUrl(lesson);
}

void TWebBrowserControl::WarmUp() {
    // Acts only before any view exists and while the web engine has not started; loading
    // about:blank makes View() create the view and start the engine.
    if (!FView && !FWeb.Started())
        View().setUrl(QUrl("about:blank"));
}

void TWebBrowserControl::ShowDocument(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // An empty program path means no converter can run, so the notice names the package to
    // install.
    if (TDocumentConverter::Program().isEmpty()) {
        ShowNotice(
            QCoreApplication::translate("TWebBrowserControl",
                                        "无法显示 Word 文档 %1：这台电脑没有安装 LibreOffice。"
                                        "请安装软件包 %2 后再打开这一课。")
                .arg(name, kOfficePackage));
        return;
    }
    ShowNotice(QCoreApplication::translate("TWebBrowserControl", "正在打开文档 %1 ……").arg(name));
    // The PDF is written under the work folder's document subfolder. On success it is loaded
    // through LessonUrl like any lesson file; on failure a notice appears. The failure callback
    // copies the name, since it runs later.
    FConverter->Convert(
        path, FWeb.Setup().WorkFolder + kDocumentFolder,
        [this](const QString& pdf) { View().setUrl(FWeb.LessonUrl(pdf)); },
        [this, name] {
            ShowNotice(
                QCoreApplication::translate("TWebBrowserControl",
                                            "无法打开文档 %1：LibreOffice 没能把它转换成 PDF。")
                    .arg(name));
        });
}

void TWebBrowserControl::ShowNotice(const QString& text) {
    // The text is HTML-escaped, so a file name holding < or & shows as written.
    View().setHtml(QString("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                           "<body style=\"margin:0;background:#FFFFFF;font-size:32px;"
                           "display:flex;align-items:center;justify-content:center;height:100vh\">"
                           "<p style=\"max-width:80%;text-align:center\">%1</p></body></html>")
                       .arg(text.toHtmlEscaped()));
}

QWebEngineView& TWebBrowserControl::View() {
    if (FView)
        return *FView;
    // Created once per control. The layout fills the control with no margins, and the white page
    // background matches the control's white palette while content loads.
    FView = FWeb.NewView(this);
    auto* fill = new QStackedLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(FView);
    FView->page()->setBackgroundColor(Qt::white);
    return *FView;
}

}  // namespace kel
