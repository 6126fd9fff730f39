// Opening and closing the input stream (run control).
#pragma once

void open_inp();
void close_inp();
