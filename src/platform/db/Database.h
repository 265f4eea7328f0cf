#pragma once

#include "platform/db/Connection.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace korvo::db {

class Query;

// A named database component (the alias queries refer to). It either shares a connection that
// somebody else opened (attach) or opens one of its own, running its after-connect steps then.
class Database {
public:
    explicit Database(QString name);
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& databaseName() const { return name_; }

    // Connection parameters, one "NAME=value" line each.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& params) { params_ = params; }
    QString paramValue(const QString& name) const;

    // Shares an open connection; the after-connect steps do not run.
    void attach(Connection* handle);
    void detach();
    // Opens a connection of its own and runs the after-connect steps on it.
    void open(std::unique_ptr<Backend> backend);
    void close();
    bool connected() const;

    // The connection queries run on. Throws DatabaseError when there is none.
    Connection& connection();

    std::function<void(Database&)> afterConnect;

    // Closes every query that names this database.
    void closeDatasets();

private:
    friend class Query;
    void addDataset(Query* query);
    void removeDataset(Query* query);

    QString name_;
    QStringList params_;
    Connection* attached_ = nullptr;
    std::unique_ptr<Connection> own_;
    std::mutex datasetsMutex_;
    QList<Query*> datasets_;
};

} // namespace korvo::db
