#pragma once

#include "engine/core/FileUtils.h"

#include "game/data/DataFiles.h"
#include "game/data/SaveStep.h"

#include "support/KilledAtBoundary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test
{

/// Kills a step at each of its write boundaries. `kill` runs `play` in a child process that ends by SIGKILL
/// at the named boundary of the SaveStep `play` writes, then finishes the leftover step as the next start
/// does; `restore` puts the records back as they were when the object was made.
class StepKill
{
public:
    explicit StepKill(std::vector<std::string> records) : m_records(std::move(records))
    {
        for (const std::string& record : m_records)
        {
            const std::string path = DataFiles::recordPath(record);
            if (engine::FileUtils::getInstance()->isFileExist(path))
                m_bytes[record] = readBytes(path);
        }
    }

    /// Success when the child was killed at `boundary` and the restart finished what it left.
    static ::testing::AssertionResult kill(const std::string& boundary, const std::function<void()>& play)
    {
        int status = 0;
        if (!test::killedAtBoundary(SaveStep::setBoundaryHook, boundary, play, &status))
            return ::testing::AssertionFailure() << "the child was not killed at " << boundary << ": status " << status;
        if (!SaveStep::finishLeftover())
            return ::testing::AssertionFailure() << "the restart could not finish the step";
        if (engine::FileUtils::getInstance()->isFileExist(DataFiles::recordPath(SaveStep::kIntentRecord)))
            return ::testing::AssertionFailure() << "the restart left the intent";
        return ::testing::AssertionSuccess();
    }

    void restore() const
    {
        for (const std::string& record : m_records)
        {
            const std::string path = DataFiles::recordPath(record);
            std::FILE* file = m_bytes.count(record) ? std::fopen(path.c_str(), "wb") : nullptr;
            if (!file)
            {
                std::remove(path.c_str());
                continue;
            }
            std::fwrite(m_bytes.at(record).data(), 1, m_bytes.at(record).size(), file);
            std::fclose(file);
        }
        std::remove(DataFiles::recordPath(SaveStep::kIntentRecord).c_str());
    }

private:
    static std::string readBytes(const std::string& path)
    {
        std::string bytes;
        if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                bytes.append(buffer, got);
            std::fclose(file);
        }
        return bytes;
    }

    std::vector<std::string> m_records;
    /// The bytes of the records that had a file.
    std::map<std::string, std::string> m_bytes;
};

} // namespace test
