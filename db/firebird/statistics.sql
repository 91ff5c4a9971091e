/* Sets the statistics of every index of the database afresh, so that the
   server plans its statements by the tables as they are now. Run after
   loading data, and again from time to time as the tables grow
   ("plexa-desk maintain" does the same and reports each index). */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES
       WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        INTO :NAME DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || :NAME;
END^
SET TERM ; ^
COMMIT;
