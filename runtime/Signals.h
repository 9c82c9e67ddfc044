#pragma once
// Inside the runtime: SIGTERM, SIGINT and SIGHUP become requests to close every loaded form,
// handled like any other event, so the program ends the way its forms end it.

void InstallEndSignals();
