#pragma once
// The battle record's error log as the framework's error record: installed at start-up, it takes the lines
// of Log::ErrorAndRecord and writes "LogRecord.txt" when the application quits.

namespace APIs {

// Installs the one record of the process (again is harmless).
void InstallBattleErrorRecord();

}  // namespace APIs
