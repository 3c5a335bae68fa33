#include "host/ingest/xls_reader.h"

#include "core/ingest/xlsx_reader.h"
#include "host/ingest/xls_workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>

namespace vantrel::host::ingest {

namespace vi = vantrel::ingest;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr const char* kProgram = "vantrel-xls-reader";

// Next to the running program when installed; the build tree's copy otherwise.
QString reader_program() {
    std::filesystem::path self;
    if (QCoreApplication::instance()) {
        self = QCoreApplication::applicationDirPath().toStdString();
    } else {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) self = exe.parent_path();
    }
#ifdef _WIN32
    const std::string name = std::string(kProgram) + ".exe";
#else
    const std::string name = kProgram;
#endif
    if (!self.empty() && std::filesystem::exists(self / name))
        return QString::fromStdString((self / name).string());
    return QStringLiteral(VANTREL_XLS_READER_BUILD_PATH);
}

} // namespace

vi::Workbook read_xls(std::string_view bytes) {
    QProcess process;
    process.setProgram(reader_program());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(kTimeoutMs))
        vi::throw_workbook_error("the .xls reader could not be started");
    process.write(bytes.data(), static_cast<qint64>(bytes.size()));
    process.closeWriteChannel();
    // The answer repeats a shared string for every cell that shows it; it cannot be
    // longer than the cells the budget allows plus their few bytes of framing each.
    const std::size_t max_output = vi::CellBudget(bytes.size()).limit() + 1024 * 1024;
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // Drain as it arrives so a large answer cannot fill the pipe and stall the reader.
    while (process.state() != QProcess::NotRunning) {
        if (timer.elapsed() > kTimeoutMs) {
            process.kill();
            process.waitForFinished();
            vi::throw_workbook_error("reading the workbook took too long");
        }
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (static_cast<std::size_t>(output.size()) > max_output) {
            process.kill();
            process.waitForFinished();
            vi::throw_workbook_error("the workbook is too large");
        }
    }
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        vi::throw_workbook_error("the workbook is damaged");
    return read_workbook(std::string_view(output.constData(), output.size()), bytes.size());
}

} // namespace vantrel::host::ingest
