#include "AtspiQuery.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

// Beyond the probe's own wait, for it to start and walk the tree.
constexpr auto answerMargin = 20s;

QStringList probeArguments(const AtspiRequest& request) {
    QStringList arguments{QStringLiteral(GLCDTERM_ATSPI_PROBE), QStringLiteral("--pid"),
                          QString::number(request.pid)};
    if (!request.role.isEmpty())
        arguments << QStringLiteral("--role") << request.role;
    if (request.range)
        arguments << QStringLiteral("--range") << QString::number(request.range->first)
                  << QString::number(request.range->second);
    if (request.lineAt)
        arguments << QStringLiteral("--line-at") << QString::number(*request.lineAt);
    if (request.tree)
        arguments << QStringLiteral("--tree");
    arguments << QStringLiteral("--wait") << QString::number(request.waitSeconds);
    // Names may start with a dash.
    return arguments << QStringLiteral("--") << request.path;
}

} // namespace

QStringList AtspiAnswer::states() const {
    QStringList names;
    for (const QJsonValue& state : object[u"states"].toArray())
        names << state.toString();
    return names;
}

AtspiQuery::AtspiQuery(AtspiRequest request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request)) {
    connect(&m_probe, &QProcess::finished, this, &AtspiQuery::takeAnswer);
    connect(&m_probe, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            takeAnswer();
    });
}

void AtspiQuery::start() {
    m_finished = false;
    m_answer = {};
    m_probe.start(QStringLiteral(GLCDTERM_ATSPI_PYTHON), probeArguments(m_request));
}

void AtspiQuery::takeAnswer() {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(m_probe.readAllStandardOutput(), &parse);
    const QJsonObject object = document.object();
    if (m_probe.error() == QProcess::FailedToStart)
        m_answer.error = QStringLiteral("the probe did not start: ") + m_probe.errorString();
    else if (parse.error != QJsonParseError::NoError)
        m_answer.error = QStringLiteral("the probe said no JSON: ")
                         + QString::fromLocal8Bit(m_probe.readAllStandardError());
    else if (object.contains(u"error"))
        m_answer.error = object[u"error"].toString();
    else
        m_answer.object = object;
    m_finished = true;
    emit finished();
}

AtspiAnswer askAtspi(const AtspiRequest& request) {
    AtspiQuery query(request);
    query.start();
    if (!runUntil([&] { return query.isFinished(); },
                  std::chrono::seconds(request.waitSeconds) + answerMargin))
        return {{}, QStringLiteral("the probe did not answer in time")};
    return query.answer();
}
