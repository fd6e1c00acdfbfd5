-- The question database. Response tables (exam1..exam3) hold the questions and the
-- candidate's choices; key tables (exam11, exam22, exam33) the same questions with the
-- answer key. Yes is 1 and No is 0.
CREATE TABLE exam1 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE exam2 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE exam3 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE exam11 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE exam22 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE exam33 (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
CREATE TABLE tblRandom (sl_no INTEGER NOT NULL, ID INTEGER NOT NULL UNIQUE);
CREATE TABLE showans (num INTEGER PRIMARY KEY, id INTEGER);
CREATE TABLE "Test Information" (test_name TEXT, author_name TEXT, copyright_date TEXT,
  test_description TEXT, test_disclaimer TEXT, number_of_questions TEXT);
-- Beyond the program's own tables, created only where missing: the blueprint the exams
-- follow (each objective with its domain and the domain's weight in per cent), the
-- objective and difficulty (easy, medium or hard; NULL where not known) of every question
-- of every exam and of the practice pool (exam 4), and the practice pool: questions of two
-- to six answers that no exam asks, the answers beyond a question's own NULL and their key 0.
CREATE TABLE IF NOT EXISTS tblBlueprint (objective TEXT PRIMARY KEY, domain INTEGER NOT NULL,
  title TEXT NOT NULL, weight REAL NOT NULL);
CREATE TABLE IF NOT EXISTS tblObjective (exam INTEGER NOT NULL, ID INTEGER NOT NULL,
  objective TEXT NOT NULL, difficulty TEXT, PRIMARY KEY (exam, ID));
CREATE TABLE IF NOT EXISTS practice (
  ID INTEGER PRIMARY KEY,
  question TEXT, answer1 TEXT, answer2 TEXT, answer3 TEXT, answer4 TEXT, answer5 TEXT, answer6 TEXT,
  correctanswer1 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer1 IN (0, 1)),
  correctanswer2 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer2 IN (0, 1)),
  correctanswer3 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer3 IN (0, 1)),
  correctanswer4 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer4 IN (0, 1)),
  correctanswer5 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer5 IN (0, 1)),
  correctanswer6 INTEGER NOT NULL DEFAULT 0 CHECK (correctanswer6 IN (0, 1)),
  explanation TEXT,
  diagram1 TEXT
);
