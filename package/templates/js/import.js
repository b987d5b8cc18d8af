// import
