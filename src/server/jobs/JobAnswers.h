#pragma once

#include <QJsonObject>
#include <QString>

#include "server/http/Answer.h"

namespace dw::server {

class JobRunner;
class ResultStore;

// GET /v1/jobs/ID: the job's record; DELETE /v1/jobs/ID: 202 with the record as it is
// stopped, or 204 once a finished job is removed with its pictures; GET
// /v1/jobs/ID/pictures.zip: a finished job's pictures in one ZIP. 404 for no such job.
Answer jobAnswer(JobRunner& jobs, const QString& method, const QString& path);
Answer jobPicturesAnswer(const JobRunner& jobs, const ResultStore& results, const QString& path);

// 202 for a job just started, with its record and its Location.
Answer jobStartedAnswer(const QJsonObject& record);

}  // namespace dw::server
