/*
 * Sends error texts from guarded commands to one report. ReportError adds a final full stop where
 * needed, then hands the text to the reporter set by SetErrorReporter. When no reporter is set, it
 * writes the text as one line to stderr and shows a modal critical message box. RunGuarded runs a
 * command and turns anything it throws into such a report, so the caller goes on after the
 * failure.
 */
#include "GeneralErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <exception>

namespace kel {

namespace {

// A function-local static, built on first use and empty until SetErrorReporter assigns a reporter;
// while it is empty ReportError falls back to the message box.
TErrorReporter& CurrentReporter() {
    static TErrorReporter reporter;
    return reporter;
}

void ShowMessageBox(const std::string& text) {
    // Only the stderr copy has its line breaks turned into blanks; the box still shows the text as
    // given.
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "kelPlayer: %s\n", line.c_str());
    std::fflush(stderr);

    QMessageBox box(QMessageBox::Critical, ApplicationTitleText(), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

}  // namespace

QString ApplicationTitleText() {
    return QCoreApplication::translate("Application", kApplicationTitle);
}

std::string ErrorReportText(const std::string& what) {
    // The cast keeps bytes of UTF-8 text (0x80 and up) above '.', so they get the stop; "Disk
    // full" becomes "Disk full." but "Done!" stays, since '!' sorts before '.'.
    if (what.empty() || static_cast<unsigned char>(what.back()) <= '.')
        return what;
    return what + ".";
}

void ReportError(const std::string& what) {
    std::string text = ErrorReportText(what);
    if (CurrentReporter())
        CurrentReporter()(text);
    else
        ShowMessageBox(text);
}

void SetErrorReporter(TErrorReporter reporter) {
    CurrentReporter() = std::move(reporter);
}

void RunGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        // Throws that are not std::exception carry no text, so a fixed one stands in.
        ReportError("Unexpected failure");
    }
}

}  // namespace kel
