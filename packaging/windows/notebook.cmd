@echo off
rem The school notebook of quadratic.exe, the program beside this file, for a double click. The
rem window stays open once the notebook ends, so that the last solutions can still be read.
"%~dp0quadratic.exe" --notebook
pause
