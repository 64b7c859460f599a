// The GUI library is assembled from the subsystem folders (see CMakeLists.txt).
