-- The schema version these scripts bring a database to: the number of the last step.
\set scripts_version 1
