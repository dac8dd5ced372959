-- Sign-up creates the profile; user names are unique ignoring case; sign-in
-- finds the e-mail of a user name.
begin;
\ir lib/helpers.psql
select plan(14);

select tests.create_user('alice', 'Alice');
select results_eq(
  $$select username, rating, rated_games_played from profiles where id = tests.id('alice')$$,
  $$values ('Alice'::text, 1500, 0)$$,
  'sign-up creates a profile named by the metadata, rated 1500');

insert into auth.users (id, email, raw_user_meta_data)
values (tests.id('spaced'), 'spaced@example.org', '{"username":"  Deniz  "}');
select is((select username from profiles where id = tests.id('spaced')), 'Deniz',
  'the name is stored without surrounding white space');

insert into auth.users (id, email, raw_user_meta_data)
values (tests.id('nameless'), 'nameless@example.org', '{}'),
       (tests.id('blank'), 'blank@example.org', '{"username":"   "}');
select is((select count(*)::integer from profiles where id in (tests.id('nameless'), tests.id('blank'))), 0,
  'a sign-up without a user name creates no profile');

select throws_like(
  $$insert into auth.users (email, raw_user_meta_data) values ('other@example.org', '{"username":"aLiCe"}')$$,
  '%profiles_username_lower_key%',
  'a user name taken in another case refuses the sign-up, naming the index');
select is((select count(*)::integer from auth.users where email = 'other@example.org'), 0,
  'the refused sign-up leaves no account behind');
select throws_like(
  $$insert into auth.users (email, raw_user_meta_data) values ('other@example.org', '{"username":" alice "}')$$,
  '%profiles_username_lower_key%',
  'white space around a taken name does not make it free');

-- A client creating its own profile later meets the same rule.
select is(
  tests.attempt('nameless', $$insert into profiles (id, username) values (tests.id('nameless'), 'ALICE')$$),
  '23505: duplicate key value violates unique constraint "profiles_username_lower_key"',
  'a profile inserted by the client cannot take a name either');

-- email_for_username, also without a session.
select is(tests.value_as('anon', $$select email_for_username('Alice')$$), 'alice@example.org',
  'the e-mail of a user name, without a session');
select is(tests.value_as('anon', $$select email_for_username('  aLIce ')$$), 'alice@example.org',
  'the lookup ignores case and surrounding white space');
select is(tests.value_as('bob', $$select email_for_username('nobody')$$), null,
  'an unknown user name gives null');
select is(tests.value_as('anon', $$select email_for_username('')$$), null,
  'an empty user name gives null');
select is(tests.value_as('anon', $$select email_for_username('%')$$), null,
  'pattern characters are matched literally');

-- The backend keeps updated_at, whatever a writer sends.
update profiles set updated_at = '2001-01-01', rating = 1510 where id = tests.id('alice');
select cmp_ok((select updated_at from profiles where id = tests.id('alice')), '>', '2020-01-01'::timestamptz,
  'updated_at is set by the backend on every change');

delete from auth.users where id = tests.id('alice');
select is((select count(*)::integer from profiles where id = tests.id('alice')), 0,
  'deleting an account deletes its profile');

select * from finish();
rollback;
